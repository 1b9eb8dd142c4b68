// Random sources. The game draws from one general source (dice, opening book)
// and from RANMAR (dice). Both sit behind small types so that tests and the
// trainer can seed or script them.
#pragma once

#include <cstdint>
#include <deque>
#include <random>

namespace kv2 {

// The general-purpose integer source: random(n) is uniform in 0..n-1.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int random(int n) = 0;
};

// A seeded Mersenne twister; the program seeds it from the clock.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(uint32_t seed) : engine_(seed) {}
    int random(int n) override
    {
        if (n <= 1) return 0;
        return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(engine_));
    }

private:
    std::mt19937 engine_;
};

// Hands out queued values (each reduced modulo n); when the queue is empty it
// falls back to a seeded source, so a test scripts only the draws it cares about.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(uint32_t fallbackSeed = 1) : fallback_(fallbackSeed) {}
    void push(int value) { queue_.push_back(value); }
    int random(int n) override
    {
        if (queue_.empty()) return fallback_.random(n);
        int v = queue_.front();
        queue_.pop_front();
        return n > 0 ? ((v % n) + n) % n : 0;
    }

private:
    std::deque<int> queue_;
    SeededRandom fallback_;
};

// The universal generator RANMAR of Marsaglia and Zaman, exactly as published.
// Every value is a multiple of 2^-24 in [0, 1).
class Ranmar {
public:
    // Seeds with ij in 0..31328 and kl in 0..30081; throws std::runtime_error("!!") otherwise.
    void init(int ij, int kl);
    // Next value; throws std::runtime_error("!") before any seeding.
    double next();
    bool seeded() const { return seeded_; }

private:
    double u_[98] = {};
    double c_ = 0, cd_ = 0, cm_ = 0;
    int i97_ = 0, j97_ = 0;
    bool seeded_ = false;
};

}  // namespace kv2
