// RANMAR (Marsaglia and Zaman), transcribed from the published algorithm.
// Its 24-bit values are exact in a double, so the sequence is the same on
// every platform.
#include <stdexcept>

#include "engine/random.h"

namespace kv2 {

void Ranmar::init(int ij, int kl)
{
    if (ij < 0 || ij > 31328 || kl < 0 || kl > 30081) throw std::runtime_error("!!");
    int i = (ij / 177) % 177 + 2;
    int j = ij % 177 + 2;
    int k = (kl / 169) % 178 + 1;
    int l = kl % 169;
    for (int ii = 1; ii <= 97; ++ii) {
        double s = 0.0;
        double t = 0.5;
        for (int jj = 1; jj <= 24; ++jj) {
            int m = (((i * j) % 179) * k) % 179;
            i = j;
            j = k;
            k = m;
            l = (53 * l + 1) % 169;
            if ((l * m) % 64 >= 32) s += t;
            t *= 0.5;
        }
        u_[ii] = s;
    }
    c_ = 362436.0 / 16777216.0;
    cd_ = 7654321.0 / 16777216.0;
    cm_ = 16777213.0 / 16777216.0;
    i97_ = 97;
    j97_ = 33;
    seeded_ = true;
}

double Ranmar::next()
{
    if (!seeded_) throw std::runtime_error("!");
    double uni = u_[i97_] - u_[j97_];
    if (uni < 0.0) uni += 1.0;
    u_[i97_] = uni;
    if (--i97_ == 0) i97_ = 97;
    if (--j97_ == 0) j97_ = 97;
    c_ -= cd_;
    if (c_ < 0.0) c_ += cm_;
    uni -= c_;
    if (uni < 0.0) uni += 1.0;
    return uni;
}

}  // namespace kv2
