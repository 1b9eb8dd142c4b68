// The settings dialog's option controls as one table: for every control, the
// option it shows and sets, what kind of control it is, its object name and
// where it stands. The dialog builds these controls, shows the options in
// them and reads them back by walking the table, so an option of the dialog
// is its field in Options, its row in the settings file (storage/
// settings_file.cpp) and its row here. The frames around the controls, the
// buttons and text fields, and the rules that lock controls, are the
// dialog's own code (ui/settings_dialog.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/game_state.h"

namespace kv2 {

// One field of Options read and written as an int (a bool as 0 or 1).
struct OptionField {
    int (*get)(const Options&);
    void (*set)(Options&, int);
};

template <auto Member>
constexpr OptionField optionField()
{
    return {[](const Options& o) { return static_cast<int>(o.*Member); },
            [](Options& o, int v) {
                using Value = std::remove_reference_t<decltype(o.*Member)>;
                o.*Member = static_cast<Value>(v);
            }};
}

enum class ControlKind : uint8_t {
    Box,     // a check box: ticked while the option is true
    Choice,  // one radio button of the option's choice: checked while the option has the row's value
    Slider,  // a style slider -2..2 of the Beginner level, with its caption and numbered marks
    Number,  // the "Match points" field: typed values are kept to 1..255
};

// What a change of the option brings along besides the option itself.
enum class Follows : uint8_t {
    Nothing,
    Opponent,   // the opponent and place choices: the enabling rules, then the listening rule
    Listening,  // "Listen": the listening rule
    Level,      // the level choice: which level's controls can be used
};

struct OptionControl {
    OptionField option;
    ControlKind kind;
    int value;           // Choice: the option's value this radio button stands for
    const char* name;    // the control's object name
    const char* parent;  // object name of the frame it stands in
    const char* caption;
    int x, y, width;  // in the frame; a slider's frame has a size of its own
    Follows follows = Follows::Nothing;
    // Choice: also checked when the option has none of its choice's values.
    bool otherValues = false;
};

// The rows in the order the dialog creates the controls (which is also their
// order for the Tab key); the radio buttons of one choice are consecutive.
struct OptionControls {
    const OptionControl* first;
    std::size_t count;
    const OptionControl* begin() const { return first; }
    const OptionControl* end() const { return first + count; }
};
OptionControls optionControls();

}  // namespace kv2
