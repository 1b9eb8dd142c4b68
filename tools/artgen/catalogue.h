// The list of every generated resource: file name, the constant name under
// which the game's code refers to it, its size and its role. The manifest
// writers (qrc, README, ui/art_names.h) and the generator all walk this list,
// so a file can never be rendered without being listed or listed without
// being rendered.
#pragma once

#include <QString>
#include <vector>

namespace artgen {

struct ResourceEntry {
    QString file;      // name under resources/, also the path inside the qrc (":/" + file)
    QString constant;  // C++ name in namespace kv2::art
    QString size;      // "800x600", "1.6 s stereo" ...
    QString role;      // one line for the README table
};

const std::vector<ResourceEntry>& catalogue();

// Arrays of related names for ui/art_names.h (constant name, element constants in order).
struct ResourceGroup {
    QString name;
    QString comment;
    std::vector<QString> members;
};

const std::vector<ResourceGroup>& catalogueGroups();

}  // namespace artgen
