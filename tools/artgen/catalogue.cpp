/*
 * Holds the inventory of pictures and sounds as two constant tables: one row per file, and one row
 * per array of related constants. The second table refers to the first only by text, so a group
 * member has to be spelled exactly like the constant column of its row. Both tables are built on
 * first use and handed out by const reference, so the two functions can be called in either order
 * and share no other state. Nothing is rendered or measured here: the sizes are typed by hand and
 * have to follow the renderers, as "51x51" follows kSize for the checkers, dice and cubes.
 */
#include "catalogue.h"

namespace artgen {

// Returns the same vector on every call, in the order written below. Being a function-local
// static, it is built when first asked for, so it does not depend on the initialisation order of
// globals in other source files.
const std::vector<ResourceEntry>& catalogue()
{
    // Each row fills ResourceEntry by position: file, constant, size, role. All four are QString,
    // so two swapped columns would still compile. The size is display text rather than a number,
    // since pictures give pixels and sounds give seconds. Where a role spans several literals, as
    // for checker_mask.png, the compiler joins them into one string; a comma between them would
    // turn the pieces into extra fields. The roles also record the colour keys, so they have to
    // change together with the pixel values the renderers write.
    static const std::vector<ResourceEntry> list = {
        // Boards
        {"board_classic.png", "boardClassic", "800x600",
         "board background, Classic skin (wooden frame, green baize)"},
        {"board_modern.png", "boardModern", "800x600", "board background, Modern skin (flat blue-grey)"},
        // Checkers
        {"checker_white_1.png", "checkerWhite1", "51x51",
         "White checker, colour set 1: glossy white; pure white = outside"},
        {"checker_white_2.png", "checkerWhite2", "51x51",
         "White checker, colour set 2: light patterned (pearl marble)"},
        {"checker_white_3.png", "checkerWhite3", "51x51", "White checker, colour set 3: light wood (maple)"},
        {"checker_black_1.png", "checkerBlack1", "51x51", "Black checker, colour set 1: glossy black"},
        {"checker_black_2.png", "checkerBlack2", "51x51", "Black checker, colour set 2: red-brown"},
        {"checker_black_3.png", "checkerBlack3", "51x51", "Black checker, colour set 3: dark wood (walnut)"},
        {"checker_mask.png", "checkerMask", "51x51",
         "checker mask: black = disc interior, blue = rim opacity, red = drop-shadow strength (edge pixels "
         "have green 0), "
         "white = outside"},
        // Dice
        {"die_unknown.png", "dieUnknown", "51x51",
         "die face \"?\" (value not yet entered); pure white = outside"},
        {"die_1.png", "die1", "51x51", "die face 1"},
        {"die_2.png", "die2", "51x51", "die face 2"},
        {"die_3.png", "die3", "51x51", "die face 3"},
        {"die_4.png", "die4", "51x51", "die face 4"},
        {"die_5.png", "die5", "51x51", "die face 5"},
        {"die_6.png", "die6", "51x51", "die face 6"},
        {"die_mask.png", "dieMask", "51x51",
         "die mask: white = die body (and outside), black = outline, pure blue = shadow"},
        // Cubes
        {"cube_classic_2.png", "cubeClassic2", "51x51",
         "doubling cube 2, Classic (wood); bottom-left colour = transparent"},
        {"cube_classic_4.png", "cubeClassic4", "51x51", "doubling cube 4, Classic"},
        {"cube_classic_8.png", "cubeClassic8", "51x51", "doubling cube 8, Classic"},
        {"cube_classic_16.png", "cubeClassic16", "51x51", "doubling cube 16, Classic"},
        {"cube_classic_32.png", "cubeClassic32", "51x51", "doubling cube 32, Classic"},
        {"cube_classic_64.png", "cubeClassic64", "51x51",
         "doubling cube 64, Classic (also shown for cube value 1)"},
        {"cube_modern_2.png", "cubeModern2", "51x51",
         "doubling cube 2, Modern (grey); bottom-left colour = transparent"},
        {"cube_modern_4.png", "cubeModern4", "51x51", "doubling cube 4, Modern"},
        {"cube_modern_8.png", "cubeModern8", "51x51", "doubling cube 8, Modern"},
        {"cube_modern_16.png", "cubeModern16", "51x51", "doubling cube 16, Modern"},
        {"cube_modern_32.png", "cubeModern32", "51x51", "doubling cube 32, Modern"},
        {"cube_modern_64.png", "cubeModern64", "51x51",
         "doubling cube 64, Modern (also shown for cube value 1)"},
        {"marker_dot.png", "markerDot", "5x5", "slide marker dot; pure white = transparent"},
        // Message panel
        {"panel_template.png", "panelTemplate", "360x210",
         "message panel template: pure red = outside (transparent), pure black = drop shadow"},
        {"icon_dice.png", "iconDice", "90x109",
         "message icon kind 0: dice; bottom-left colour (pure blue) = transparent"},
        {"icon_warning.png", "iconWarning", "90x109", "message icon kind 1: warning triangle"},
        {"icon_statistics.png", "iconStatistics", "90x109", "message icon kind 2: statistics bars"},
        {"icon_question.png", "iconQuestion", "90x109", "message icon kind 3: question mark"},
        {"icon_cube.png", "iconCube", "90x109", "message icon kind 4: doubling cube showing 2"},
        // Lamps
        {"lamp_send_on.png", "lampSendOn", "14x14", "send lamp, lit (green); pure white = transparent"},
        {"lamp_send_off.png", "lampSendOff", "14x14", "send lamp, dark"},
        {"lamp_receive_on.png", "lampReceiveOn", "14x14", "receive lamp, lit (amber-red)"},
        {"lamp_receive_off.png", "lampReceiveOff", "14x14", "receive lamp, dark"},
        // Menu panel
        {"menu_strip.png", "menuStrip", "49x600", "menu panel background: blue strip with a darker head"},
        {"menu_hover.png", "menuHover", "45x21", "menu command highlight, hover (light cyan)"},
        {"menu_pressed.png", "menuPressed", "45x21", "menu command highlight, pressed (dark navy)"},
        {"menu_separator.png", "menuSeparator", "40x20",
         "menu separator ornament (opaque, matches the strip at x = 5)"},
        {"menu_logo.png", "menuLogo", "41x41", "menu logo at (4, 550) (opaque, matches the strip)"},
        // Windows
        {"splash.png", "splash", "420x280", "start-up splash picture with the title KV2"},
        {"help_background.png", "helpBackground", "758x600", "help window background"},
        {"statistics_background.png", "statisticsBackground", "758x600", "statistics window background"},
        {"settings_background.png", "settingsBackground", "758x600", "settings dialog background"},
        // Sounds
        {"sound_startup.wav", "soundStartup", "1.6 s stereo", "start-up chime"},
        {"sound_move.wav", "soundMove", "0.01 s", "checker move tick"},
        {"sound_menu.wav", "soundMenu", "0.4 s", "menu panel slides in"},
        {"sound_error.wav", "soundError", "0.1 s", "illegal move, error"},
        {"sound_question.wav", "soundQuestion", "0.35 s", "a YES / NO question opens"},
        {"sound_dice.wav", "soundDice", "0.34 s", "dice rattle"},
        {"sound_double.wav", "soundDouble", "0.2 s", "double offered"},
        {"sound_settings.wav", "soundSettings", "0.1 s", "settings dialog opens"},
        {"sound_game_end.wav", "soundGameEnd", "0.6 s", "game over fanfare"},
        {"sound_chat_sent.wav", "soundChatSent", "0.05 s", "chat line sent"},
        {"sound_chat_received.wav", "soundChatReceived", "0.25 s", "chat line received"},
        {"sound_exit.wav", "soundExit", "0.9 s", "farewell"},
        {"sound_call.wav", "soundCall", "0.5 s", "network: calling the host"},
        {"sound_incoming_call.wav", "soundIncomingCall", "0.7 s", "network: a caller connected"},
        {"sound_connection_error.wav", "soundConnectionError", "0.4 s", "network: disconnection or error"},
    };
    // The reference stays valid until static objects are destroyed at program exit, so callers can
    // keep it, or pointers to its entries, without copying the strings. The vector is const and
    // never grows, so its elements do not move.
    return list;
}

// Describes the arrays that let a picture be chosen by number instead of by constant name.
// Renaming a constant in catalogue() means renaming it here too, because the compiler sees only
// strings and cannot notice a mismatch.
const std::vector<ResourceGroup>& catalogueGroups()
{
    // Member order is the index, so a new or moved name shifts the meaning of what follows it.
    // Checker colour set 2 is at index 2 - 1 = 1, checkerWhite2. Die value 0 is at index 0,
    // dieUnknown, so values 1 to 6 need no offset. Cube values are powers of two and sit at
    // exponent minus one: 16 is 2 to the 4th, hence index 3, cubeClassic16. Message kind 3 gives
    // iconQuestion.
    static const std::vector<ResourceGroup> groups = {
        {"checkerWhite",
         "White checker skins by colourSet - 1",
         {"checkerWhite1", "checkerWhite2", "checkerWhite3"}},
        {"checkerBlack",
         "Black checker skins by colourSet - 1",
         {"checkerBlack1", "checkerBlack2", "checkerBlack3"}},
        {"dieFace",
         "die faces by value; index 0 is the \"?\" face",
         {"dieUnknown", "die1", "die2", "die3", "die4", "die5", "die6"}},
        {"cubeClassic",
         "Classic cube faces for 2, 4, 8, 16, 32, 64",
         {"cubeClassic2", "cubeClassic4", "cubeClassic8", "cubeClassic16", "cubeClassic32", "cubeClassic64"}},
        {"cubeModern",
         "Modern cube faces for 2, 4, 8, 16, 32, 64",
         {"cubeModern2", "cubeModern4", "cubeModern8", "cubeModern16", "cubeModern32", "cubeModern64"}},
        {"messageIcon",
         "message icons by kind: 0 dice, 1 warning, 2 statistics, 3 question, 4 cube",
         {"iconDice", "iconWarning", "iconStatistics", "iconQuestion", "iconCube"}},
    };
    // Lifetime and sharing are the same as for catalogue(): one const vector, built once and valid
    // until program exit.
    return groups;
}

}  // namespace artgen
