#include "ui/settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolTip>
#include <QUrl>
#include <QUrlQuery>

#include "storage/settings_file.h"
#include "ui/art_names.h"
#include "ui/window_art.h"

namespace kv2 {

namespace {

const QColor kGroupColour(185, 206, 247);
const QColor kFieldBackground(17, 65, 94);
const QColor kButtonFace(179, 228, 255);
const QColor kCloseFace(83, 194, 255);
// Captions of disabled controls: dimmer than the black of enabled ones, yet
// about 4:1 against the groups' light blue, so that they stay readable.
const QColor kDisabledText(80, 96, 124);
// A disabled number field: the text colour above on a paler field.
const QColor kDisabledFieldBackground(200, 214, 240);

// "Checker's speed" items and the slideStep each stands for.
constexpr int kSpeedInstant = 10000, kSpeedFast = 16, kSpeedMedium = 10, kSpeedSlow = 4;

// Desktop volume controls tried in this order; fixed names only, found on PATH.
// The mixers the Volume button tries, in order: the PulseAudio and PipeWire
// ones, then the desktops' own sound settings.
const struct {
    const char* program;
    const char* argument;  // nullptr: none
} kVolumeControls[] = {
    {"pavucontrol", nullptr},         {"pavucontrol-qt", nullptr},       {"pwvucontrol", nullptr},
    {"mate-volume-control", nullptr}, {"gnome-control-center", "sound"}, {"kcmshell6", "kcm_pulseaudio"},
    {"kcmshell5", "kcm_pulseaudio"},
};

// Choices with their caption 3 pixels from the indicator instead of the style's own gap.
class NarrowChoiceStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_RadioButtonLabelSpacing) return 3;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QGroupBox* makeGroup(QWidget* parent, const QString& title, int x, int y, int w, int h)
{
    auto* group = new QGroupBox(title, parent);
    group->setGeometry(x, y, w, h);
    group->setAutoFillBackground(true);
    QPalette palette = group->palette();
    palette.setColor(QPalette::Window, kGroupColour);
    group->setPalette(palette);
    return group;
}

QRadioButton* makeRadio(QWidget* parent, const QString& caption, int x, int y, int w = 110)
{
    auto* radio = new QRadioButton(caption, parent);
    radio->setGeometry(x, y, w, 18);
    return radio;
}

QCheckBox* makeBox(QWidget* parent, const QString& caption, int x, int y, int w = 116)
{
    auto* box = new QCheckBox(caption, parent);
    box->setGeometry(x, y, w, 18);
    return box;
}

QPushButton* makeButton(QWidget* parent, const QString& caption, int x, int y, int w, int h)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(x, y, w, h);
    styleFlatButton(button, kButtonFace, false);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QLineEdit* makeField(QWidget* parent, int x, int y, int w, int h, int maxLength, bool readOnly)
{
    auto* field = new QLineEdit(parent);
    field->setGeometry(x, y, w, h);
    field->setMaxLength(maxLength);
    field->setReadOnly(readOnly);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { color: white; background-color: %1; border: 1px solid #0a2a40; }")
            .arg(kFieldBackground.name()));
    return field;
}

// Two radio buttons as one exclusive choice inside their own group.
QButtonGroup* pairUp(QWidget* owner, QRadioButton* first, QRadioButton* second)
{
    auto* group = new QButtonGroup(owner);
    group->addButton(first);
    group->addButton(second);
    return group;
}

// One labelled slider -2..2 of the Beginner level, with its marks numbered at
// -2, 0 and 2.
QSlider* makeStyleSlider(QWidget* parent, const QString& caption, const QString& name, int x, int y)
{
    auto* frame = new QWidget(parent);
    frame->setObjectName(name + QStringLiteral("Frame"));
    frame->setGeometry(x, y, 246, 42);
    auto* label = new QLabel(caption, frame);
    label->setGeometry(0, 4, 62, 18);
    auto* slider = new QSlider(Qt::Horizontal, frame);
    slider->setObjectName(name);
    slider->setGeometry(64, 0, 172, 26);
    slider->setRange(-2, 2);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setTickInterval(1);
    slider->setTickPosition(QSlider::TicksBelow);
    const int left = 64 + 6, span = 172 - 12;
    const struct {
        int value;
        const char* text;
    } marks[] = {{-2, "-2"}, {0, "0"}, {2, "2"}};
    for (const auto& mark : marks) {
        auto* number = new QLabel(QString::fromLatin1(mark.text), frame);
        const int centre = left + (mark.value + 2) * span / 4;
        number->setGeometry(centre - 10, 26, 20, 14);
        number->setAlignment(Qt::AlignCenter);
        QFont small = number->font();
        small.setPointSize(7);
        number->setFont(small);
    }
    return slider;
}

QString fromSettingsText(const std::string& text)
{
    return QString::fromLatin1(text.data(), int(text.size()));
}

}  // namespace

SettingsDialog::SettingsDialog(Game& game, ConnectionControl& connection, QWidget* parent)
    : QWidget(parent, secondaryWindowFlags(parent)), game_(game), connection_(connection)
{
    if (parent) hide();  // a child of the shown backdrop waits for TUNE
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(kWindowWidth, kWindowHeight);
    background_ = windowBackground(QString::fromLatin1(art::settingsBackground));
    // The controls are laid out to the pixel; a compact face keeps every
    // caption inside its box whichever sans-serif the desktop substitutes.
    QFont compact = font();
    compact.setPixelSize(11);
    setFont(compact);
    QPalette palette = this->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, kDisabledText);
    setPalette(palette);
    buildControls();
    setControlsFromState();
    connectControls();

    localIpField_->setText(QString::fromStdString(connection_.localAddress()));
    nameField_->setText(fromSettingsText(game_.playerName));
    callField_->setText(fromSettingsText(game_.peerAddress));

    connection_.setObserver(this);
    applyEnablingRules();
    applyListeningRule();
    centreOnScreen(this);
}

SettingsDialog::~SettingsDialog()
{
    connection_.setObserver(nullptr);
}

void SettingsDialog::buildControls()
{
    auto* title = new QLabel(QStringLiteral("Settings "), this);
    title->setFont(titleFont(27));
    title->setGeometry(28, 18, 240, 36);
    title->setStyleSheet(QStringLiteral("color: black; background: transparent;"));

    // First row: name, opponent, place, connection, local address.
    auto* nameGroup = makeGroup(this, QStringLiteral("Your name"), 28, 68, 131, 72);
    nameField_ = makeField(nameGroup, 8, 30, 115, 22, 20, false);
    nameField_->setObjectName(QStringLiteral("nameField"));

    // The two narrow groups between fixed neighbours: their choices sit a
    // little further left, indicator and caption closer together, so that
    // "Computer" keeps clear of its group's edge. (A style sheet would do the
    // spacing too, but it drops the dialog's palette for disabled captions.)
    auto* narrowChoices = new NarrowChoiceStyle;
    narrowChoices->setParent(this);
    opponentGroup_ = makeGroup(this, QStringLiteral("Opponent"), 167, 68, 82, 72);
    opponentGroup_->setObjectName(QStringLiteral("opponentGroup"));
    opponentHuman_ = makeRadio(opponentGroup_, QStringLiteral("&Human"), 4, 24, 77);
    opponentHuman_->setObjectName(QStringLiteral("opponentHuman"));
    opponentComputer_ = makeRadio(opponentGroup_, QStringLiteral("Com&puter"), 4, 46, 77);
    opponentComputer_->setObjectName(QStringLiteral("opponentComputer"));

    placeGroup_ = makeGroup(this, QStringLiteral("Place"), 253, 68, 79, 72);
    placeGroup_->setObjectName(QStringLiteral("placeGroup"));
    placeLocal_ = makeRadio(placeGroup_, QStringLiteral("&Local"), 4, 24, 72);
    placeLocal_->setObjectName(QStringLiteral("placeLocal"));
    placeNetwork_ = makeRadio(placeGroup_, QStringLiteral("&Network"), 4, 46, 72);
    placeNetwork_->setObjectName(QStringLiteral("placeNetwork"));
    for (QRadioButton* choice : {opponentHuman_, opponentComputer_, placeLocal_, placeNetwork_})
        choice->setStyle(narrowChoices);

    auto* connectionGroup = makeGroup(this, QStringLiteral("Connection"), 338, 68, 278, 72);
    callField_ = makeField(connectionGroup, 8, 22, 114, 21, 15, false);
    callField_->setObjectName(QStringLiteral("callField"));
    callField_->setPlaceholderText(QStringLiteral("host address"));
    callButton_ = makeButton(connectionGroup, QStringLiteral("Call"), 128, 22, 66, 21);
    callButton_->setObjectName(QStringLiteral("callButton"));
    endButton_ = makeButton(connectionGroup, QStringLiteral("End"), 202, 22, 66, 21);
    endButton_->setObjectName(QStringLiteral("endButton"));
    listenBox_ = makeBox(connectionGroup, QStringLiteral("Listen"), 8, 48, 58);
    listenBox_->setObjectName(QStringLiteral("listenBox"));
    callerField_ = makeField(connectionGroup, 68, 47, 126, 20, 15, true);
    callerField_->setObjectName(QStringLiteral("callerField"));
    callerField_->setFocusPolicy(Qt::NoFocus);
    statusLabel_ = new QLabel(QStringLiteral("Status"), connectionGroup);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusLabel_->setGeometry(202, 48, 72, 18);
    statusLabel_->setAlignment(Qt::AlignCenter);

    auto* localGroup = makeGroup(this, QStringLiteral("Local IP"), 624, 68, 106, 72);
    mailIpButton_ = makeButton(localGroup, QStringLiteral("Mail IP"), 8, 22, 90, 21);
    mailIpButton_->setObjectName(QStringLiteral("mailIpButton"));
    localIpField_ = makeField(localGroup, 8, 47, 90, 20, 15, true);
    localIpField_->setObjectName(QStringLiteral("localIpField"));
    localIpField_->setFocusPolicy(Qt::NoFocus);

    // Second row: play mode, match length, rules.
    playGroup_ = makeGroup(this, QStringLiteral("Play"), 28, 149, 131, 62);
    playGroup_->setObjectName(QStringLiteral("playGroup"));
    playGame_ = makeRadio(playGroup_, QStringLiteral("&Game"), 8, 20);
    playGame_->setObjectName(QStringLiteral("playGame"));
    playMatch_ = makeRadio(playGroup_, QStringLiteral("&Match"), 8, 39);
    playMatch_->setObjectName(QStringLiteral("playMatch"));

    auto* pointsGroup = makeGroup(this, QStringLiteral("Match points"), 167, 149, 121, 62);
    matchPoints_ = new QSpinBox(pointsGroup);
    matchPoints_->setObjectName(QStringLiteral("matchPoints"));
    matchPoints_->setGeometry(8, 26, 72, 24);
    // The box itself accepts up to three digits; clampMatchPoints keeps the
    // value in 1..255 so that typing 300 gives 255 instead of being refused.
    matchPoints_->setRange(0, 999);
    matchPoints_->setStyleSheet(QStringLiteral("QSpinBox { color: white; background-color: %1; }"
                                               "QSpinBox:disabled { color: %2; background-color: %3; }")
                                    .arg(kFieldBackground.name(), kDisabledText.name(),
                                         kDisabledFieldBackground.name()));

    auto* optionsGroup = makeGroup(this, QStringLiteral("Options"), 296, 149, 244, 62);
    cubeBox_ = makeBox(optionsGroup, QStringLiteral("&Doubling cube"), 8, 20, 118);
    cubeBox_->setObjectName(QStringLiteral("cubeBox"));
    jacobyBox_ = makeBox(optionsGroup, QStringLiteral("&Jacoby rule"), 8, 39, 118);
    jacobyBox_->setObjectName(QStringLiteral("jacobyBox"));
    crawfordBox_ = makeBox(optionsGroup, QStringLiteral("Cra&wford rule"), 128, 20, 112);
    crawfordBox_->setObjectName(QStringLiteral("crawfordBox"));

    auto* otherGroup = makeGroup(this, QStringLiteral("Other"), 548, 149, 182, 62);
    alwaysAcceptBox_ = makeBox(otherGroup, QStringLiteral("Doubles always accepted"), 8, 20, 170);
    alwaysAcceptBox_->setObjectName(QStringLiteral("alwaysAcceptBox"));
    noBackgammonBox_ = makeBox(otherGroup, QStringLiteral("No backgammon scoring"), 8, 39, 170);
    noBackgammonBox_->setObjectName(QStringLiteral("noBackgammonBox"));

    // Third row: checker speed and display options.
    auto* speedBox = makeGroup(this, QStringLiteral("Checker's speed"), 28, 218, 201, 62);
    speedGroup_ = new QButtonGroup(this);
    const struct {
        const char* caption;
        int step;
        int x, y;
    } speeds[] = {{"Instant", kSpeedInstant, 8, 20},
                  {"Fast", kSpeedFast, 8, 39},
                  {"Medium", kSpeedMedium, 104, 20},
                  {"Slow", kSpeedSlow, 104, 39}};
    for (const auto& speed : speeds) {
        auto* radio = makeRadio(speedBox, QString::fromLatin1(speed.caption), speed.x, speed.y, 90);
        radio->setObjectName(QStringLiteral("speed") + QString::fromLatin1(speed.caption));
        speedGroup_->addButton(radio, speed.step);
    }

    auto* displayGroup = makeGroup(this, QStringLiteral("Display"), 237, 218, 493, 62);
    barDotsBox_ = makeBox(displayGroup, QStringLiteral("Bar dots"), 8, 20, 100);
    barNumbersBox_ = makeBox(displayGroup, QStringLiteral("Bar numbers"), 8, 39, 100);
    borneOffBox_ = makeBox(displayGroup, QStringLiteral("Borne off"), 112, 20, 96);
    pipsBox_ = makeBox(displayGroup, QStringLiteral("Pips count"), 112, 39, 96);
    localTimeBox_ = makeBox(displayGroup, QStringLiteral("Local time"), 212, 20, 114);
    durationBox_ = makeBox(displayGroup, QStringLiteral("Game duration"), 212, 39, 114);
    chatLinesBox_ = makeBox(displayGroup, QStringLiteral("Chat lines - C key"), 330, 20, 158);
    autoHideChatBox_ = makeBox(displayGroup, QStringLiteral("Autohide chat lines"), 330, 39, 158);
    barDotsBox_->setObjectName(QStringLiteral("barDotsBox"));
    barNumbersBox_->setObjectName(QStringLiteral("barNumbersBox"));
    borneOffBox_->setObjectName(QStringLiteral("borneOffBox"));
    pipsBox_->setObjectName(QStringLiteral("pipsBox"));
    localTimeBox_->setObjectName(QStringLiteral("localTimeBox"));
    durationBox_->setObjectName(QStringLiteral("durationBox"));
    chatLinesBox_->setObjectName(QStringLiteral("chatLinesBox"));
    autoHideChatBox_->setObjectName(QStringLiteral("autoHideChatBox"));

    // Fourth row: dice, sound, first move, skin, score resets.
    diceGroup_ = makeGroup(this, QStringLiteral("Dice"), 28, 287, 131, 62);
    diceGroup_->setObjectName(QStringLiteral("diceGroup"));
    diceAutomatic_ = makeRadio(diceGroup_, QStringLiteral("Automatic"), 8, 20);
    diceAutomatic_->setObjectName(QStringLiteral("diceAutomatic"));
    diceManual_ = makeRadio(diceGroup_, QStringLiteral("Manual"), 8, 39);
    diceManual_->setObjectName(QStringLiteral("diceManual"));

    auto* soundGroup = makeGroup(this, QStringLiteral("Sound"), 167, 287, 147, 62);
    soundBox_ = makeBox(soundGroup, QStringLiteral("FX"), 10, 30, 48);
    soundBox_->setObjectName(QStringLiteral("soundBox"));
    volumeButton_ = makeButton(soundGroup, QStringLiteral("Volume"), 62, 27, 74, 23);
    volumeButton_->setObjectName(QStringLiteral("volumeButton"));

    firstMoveGroup_ = makeGroup(this, QStringLiteral("First move"), 322, 287, 105, 62);
    firstMoveGroup_->setObjectName(QStringLiteral("firstMoveGroup"));
    firstAlternate_ = makeRadio(firstMoveGroup_, QStringLiteral("Alternate"), 8, 20, 92);
    firstAlternate_->setObjectName(QStringLiteral("firstAlternate"));
    firstRoll_ = makeRadio(firstMoveGroup_, QStringLiteral("Roll dice"), 8, 39, 92);
    firstRoll_->setObjectName(QStringLiteral("firstRoll"));

    auto* skinGroup = makeGroup(this, QStringLiteral("Skin"), 435, 287, 105, 62);
    skinClassic_ = makeRadio(skinGroup, QStringLiteral("Classic"), 8, 20, 92);
    skinClassic_->setObjectName(QStringLiteral("skinClassic"));
    skinModern_ = makeRadio(skinGroup, QStringLiteral("Modern"), 8, 39, 92);
    skinModern_->setObjectName(QStringLiteral("skinModern"));

    auto* resetGroup = makeGroup(this, QStringLiteral("Reset score"), 548, 287, 182, 62);
    resetGamesButton_ = makeButton(resetGroup, QStringLiteral("Games"), 10, 27, 76, 23);
    resetGamesButton_->setObjectName(QStringLiteral("resetGamesButton"));
    resetMatchesButton_ = makeButton(resetGroup, QStringLiteral("Matches"), 96, 27, 76, 23);
    resetMatchesButton_->setObjectName(QStringLiteral("resetMatchesButton"));

    // Computer style: the level choice across the top of the group; the
    // controls of each level below it are the dialog's own children, so that
    // locking the level during a game leaves them usable.
    styleGroup_ = makeGroup(this, QStringLiteral("Computer style"), 28, 356, 702, 186);
    styleGroup_->setObjectName(QStringLiteral("styleGroup"));
    levelGroup_ = new QButtonGroup(this);
    const char* const levels[] = {"Level &1 - Beginner", "Level &2 - Intermediate", "Level &3 - Expert"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = makeRadio(styleGroup_, QString::fromLatin1(levels[i]), 8 + 234 * i, 20, 200);
        radio->setObjectName(QStringLiteral("level%1").arg(i + 1));
        levelGroup_->addButton(radio, i + 1);
    }
    // Level 4 plays with the nets too: it stands in level 3's column, right
    // of the column's line and below the net type (which it does not use, so
    // that stays greyed), aligned with the net type's choices.
    auto* level4 = makeRadio(styleGroup_, QStringLiteral("Level &4 - Master"), 549 - 28, 144, 170);
    level4->setObjectName(QStringLiteral("level4"));
    levelGroup_->addButton(level4, 4);
    attackSlider_ = makeStyleSlider(this, QStringLiteral("Attack"), QStringLiteral("attackSlider"), 36, 402);
    riskSlider_ = makeStyleSlider(this, QStringLiteral("Risk"), QStringLiteral("riskSlider"), 36, 445);
    strategySlider_ =
        makeStyleSlider(this, QStringLiteral("Strategy"), QStringLiteral("strategySlider"), 36, 488);

    for (int x : {290, 537}) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(x, 396, 3, 138);
    }

    thinkingBox_ = new QWidget(this);
    thinkingBox_->setObjectName(QStringLiteral("thinkingBox"));
    thinkingBox_->setGeometry(302, 415, 226, 66);
    auto* thinkingTitle = new QLabel(QStringLiteral("Thinking speed"), thinkingBox_);
    thinkingTitle->setGeometry(0, 0, 200, 18);
    thinkingFast_ = makeRadio(thinkingBox_, QStringLiteral("Fast"), 0, 22, 180);
    thinkingFast_->setObjectName(QStringLiteral("thinkingFast"));
    thinkingSlow_ = makeRadio(thinkingBox_, QStringLiteral("Slow (best)"), 0, 42, 180);
    thinkingSlow_->setObjectName(QStringLiteral("thinkingSlow"));
    pairUp(this, thinkingFast_, thinkingSlow_);

    netTypeBox_ = new QWidget(this);
    netTypeBox_->setObjectName(QStringLiteral("netTypeBox"));
    netTypeBox_->setGeometry(549, 416, 176, 66);
    auto* netTitle = new QLabel(QStringLiteral("Neural net type"), netTypeBox_);
    netTitle->setGeometry(0, 0, 170, 18);
    netNormal_ = makeRadio(netTypeBox_, QStringLiteral("Normal"), 0, 22, 160);
    netNormal_->setObjectName(QStringLiteral("netNormal"));
    netAggressive_ = makeRadio(netTypeBox_, QStringLiteral("Aggressive"), 0, 42, 160);
    netAggressive_->setObjectName(QStringLiteral("netAggressive"));
    pairUp(this, netNormal_, netAggressive_);

    closeButton_ = makeButton(this, QStringLiteral("CLOSE"), 336, 553, 85, 29);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    styleFlatButton(closeButton_, kCloseFace, true);
}

void SettingsDialog::setControlsFromState()
{
    (game_.optMatch ? playMatch_ : playGame_)->setChecked(true);
    (game_.optAutoDice ? diceAutomatic_ : diceManual_)->setChecked(true);
    matchPoints_->setValue(game_.matchLength);
    cubeBox_->setChecked(game_.optCube);
    jacobyBox_->setChecked(game_.optJacoby);
    crawfordBox_->setChecked(game_.optCrawford);
    (game_.optAlternate ? firstAlternate_ : firstRoll_)->setChecked(true);
    (game_.optSkinModern ? skinModern_ : skinClassic_)->setChecked(true);
    alwaysAcceptBox_->setChecked(game_.optAlwaysAccept);
    noBackgammonBox_->setChecked(game_.optNoBackgammon);
    barDotsBox_->setChecked(game_.optBarDots);
    barNumbersBox_->setChecked(game_.optBarNumbers);
    borneOffBox_->setChecked(game_.optShowBorneOff);
    pipsBox_->setChecked(game_.optShowPips);
    localTimeBox_->setChecked(game_.optLocalTime);
    durationBox_->setChecked(game_.optGameDuration);
    chatLinesBox_->setChecked(game_.optChatLines);
    autoHideChatBox_->setChecked(game_.optAutoHideChat);
    soundBox_->setChecked(game_.optSound);
    (game_.optHumanOpponent ? opponentHuman_ : opponentComputer_)->setChecked(true);
    (game_.optLocal ? placeLocal_ : placeNetwork_)->setChecked(true);
    listenBox_->setChecked(game_.optListen);

    // Any slideStep other than the four known ones leaves the choice at Medium.
    QAbstractButton* speed = speedGroup_->button(game_.slideStep);
    (speed ? speed : speedGroup_->button(kSpeedMedium))->setChecked(true);

    attackSlider_->setValue(game_.optAttack);
    riskSlider_->setValue(game_.optRisk);
    strategySlider_->setValue(game_.optStrategy);
    (game_.optSlowThinking ? thinkingSlow_ : thinkingFast_)->setChecked(true);
    (game_.optNetNormal ? netNormal_ : netAggressive_)->setChecked(true);
    if (QAbstractButton* level = levelGroup_->button(game_.optLevel)) level->setChecked(true);
    applyLevelRule();
}

void SettingsDialog::connectControls()
{
    connect(opponentHuman_, &QRadioButton::clicked, this, [this] {
        game_.optHumanOpponent = true;
        applyEnablingRules();
        applyListeningRule();
    });
    connect(opponentComputer_, &QRadioButton::clicked, this, [this] {
        game_.optHumanOpponent = false;
        applyEnablingRules();
        applyListeningRule();
    });
    connect(placeLocal_, &QRadioButton::clicked, this, [this] {
        game_.optLocal = true;
        applyEnablingRules();
        applyListeningRule();
    });
    connect(placeNetwork_, &QRadioButton::clicked, this, [this] {
        game_.optLocal = false;
        applyEnablingRules();
        applyListeningRule();
    });
    connect(listenBox_, &QCheckBox::clicked, this, [this](bool on) {
        game_.optListen = on;
        applyListeningRule();
    });
    connect(callButton_, &QPushButton::clicked, this,
            [this] { connection_.call(callField_->text().toLatin1().toStdString()); });
    connect(endButton_, &QPushButton::clicked, this, [this] { connection_.hangUp(); });
    connect(mailIpButton_, &QPushButton::clicked, this, [this] { mailLocalAddress(); });

    connect(playGame_, &QRadioButton::clicked, this, [this] { game_.optMatch = false; });
    connect(playMatch_, &QRadioButton::clicked, this, [this] { game_.optMatch = true; });
    connect(matchPoints_, qOverload<int>(&QSpinBox::valueChanged), this, [this] { clampMatchPoints(); });
    connect(matchPoints_, &QSpinBox::editingFinished, this, [this] { clampMatchPoints(); });

    const struct {
        QCheckBox* box;
        bool GameState::*option;
    } boxes[] = {{cubeBox_, &GameState::optCube},
                 {jacobyBox_, &GameState::optJacoby},
                 {crawfordBox_, &GameState::optCrawford},
                 {alwaysAcceptBox_, &GameState::optAlwaysAccept},
                 {noBackgammonBox_, &GameState::optNoBackgammon},
                 {barDotsBox_, &GameState::optBarDots},
                 {barNumbersBox_, &GameState::optBarNumbers},
                 {borneOffBox_, &GameState::optShowBorneOff},
                 {pipsBox_, &GameState::optShowPips},
                 {localTimeBox_, &GameState::optLocalTime},
                 {durationBox_, &GameState::optGameDuration},
                 {chatLinesBox_, &GameState::optChatLines},
                 {autoHideChatBox_, &GameState::optAutoHideChat},
                 {soundBox_, &GameState::optSound}};
    for (const auto& entry : boxes) {
        bool GameState::*option = entry.option;
        connect(entry.box, &QCheckBox::clicked, this, [this, option](bool on) { game_.*option = on; });
    }

    connect(speedGroup_, &QButtonGroup::idClicked, this,
            [this](int step) { game_.slideStep = uint16_t(step); });
    connect(diceAutomatic_, &QRadioButton::clicked, this, [this] { game_.optAutoDice = true; });
    connect(diceManual_, &QRadioButton::clicked, this, [this] { game_.optAutoDice = false; });
    connect(volumeButton_, &QPushButton::clicked, this, [this] { openVolumeControl(); });
    connect(firstAlternate_, &QRadioButton::clicked, this, [this] { game_.optAlternate = true; });
    connect(firstRoll_, &QRadioButton::clicked, this, [this] { game_.optAlternate = false; });
    connect(skinClassic_, &QRadioButton::clicked, this, [this] { game_.optSkinModern = false; });
    connect(skinModern_, &QRadioButton::clicked, this, [this] { game_.optSkinModern = true; });

    connect(resetGamesButton_, &QPushButton::clicked, this, [this] { game_.resetGameScores(); });
    connect(resetMatchesButton_, &QPushButton::clicked, this, [this] { game_.resetMatchScores(); });

    connect(levelGroup_, &QButtonGroup::idClicked, this, [this](int level) {
        game_.optLevel = uint8_t(level);
        applyLevelRule();
    });
    connect(attackSlider_, &QSlider::valueChanged, this, [this](int v) { game_.optAttack = int8_t(v); });
    connect(riskSlider_, &QSlider::valueChanged, this, [this](int v) { game_.optRisk = int8_t(v); });
    connect(strategySlider_, &QSlider::valueChanged, this, [this](int v) { game_.optStrategy = int8_t(v); });
    connect(thinkingFast_, &QRadioButton::clicked, this, [this] { game_.optSlowThinking = false; });
    connect(thinkingSlow_, &QRadioButton::clicked, this, [this] { game_.optSlowThinking = true; });
    connect(netNormal_, &QRadioButton::clicked, this, [this] { game_.optNetNormal = true; });
    connect(netAggressive_, &QRadioButton::clicked, this, [this] { game_.optNetNormal = false; });

    connect(closeButton_, &QPushButton::clicked, this, [this] { closeDialog(); });
}

void SettingsDialog::applyEnablingRules()
{
    const bool human = opponentHuman_->isChecked();
    const bool network = human && placeNetwork_->isChecked();
    placeGroup_->setEnabled(human);
    callButton_->setEnabled(network);
    listenBox_->setEnabled(network);
}

void SettingsDialog::applyListeningRule()
{
    connection_.setListening(game_.optHumanOpponent && !game_.optLocal && game_.optListen);
}

void SettingsDialog::applyLevelRule()
{
    const int level = levelGroup_->checkedId();
    for (QSlider* slider : {attackSlider_, riskSlider_, strategySlider_})
        slider->parentWidget()->setEnabled(level == 1);
    thinkingBox_->setEnabled(level == 2);
    netTypeBox_->setEnabled(level == 3);
}

void SettingsDialog::clampMatchPoints()
{
    const int value = matchPoints_->value();
    if (value >= 256) {
        matchPoints_->setValue(255);  // re-enters through valueChanged with 255
        return;
    }
    if (value <= 0) {
        matchPoints_->setValue(1);
        return;
    }
    game_.matchLength = uint8_t(value);
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    prepareForShowing();
    QWidget::showEvent(event);
}

void SettingsDialog::prepareForShowing()
{
    skinAtShowing_ = game_.optSkinModern;
    levelAtShowing_ = game_.optLevel;
    localIpField_->setText(QString::fromStdString(connection_.localAddress()));

    QWidget* const ruleControls[] = {playGroup_,          diceGroup_,       opponentGroup_,
                                     firstMoveGroup_,     cubeBox_,         jacobyBox_,
                                     crawfordBox_,        matchPoints_,     resetGamesButton_,
                                     resetMatchesButton_, alwaysAcceptBox_, noBackgammonBox_};
    for (QWidget* w : ruleControls) w->setEnabled(true);
    for (QAbstractButton* level : levelGroup_->buttons()) level->setEnabled(true);
    placeGroup_->setEnabled(opponentHuman_->isChecked());
    cubeBox_->setChecked(game_.optCube);

    if (game_.gameActive) {
        QWidget* const lockedInGame[] = {playGroup_,     diceGroup_,   cubeBox_,          jacobyBox_,
                                         crawfordBox_,   matchPoints_, resetGamesButton_, resetMatchesButton_,
                                         opponentGroup_, placeGroup_,  alwaysAcceptBox_,  noBackgammonBox_};
        for (QWidget* w : lockedInGame) w->setEnabled(false);
        for (QAbstractButton* level : levelGroup_->buttons()) level->setEnabled(false);
    }
    if (game_.netConnected) {
        QWidget* const lockedConnected[] = {playGroup_, opponentGroup_, placeGroup_, firstMoveGroup_,
                                            diceGroup_, cubeBox_,       jacobyBox_,  crawfordBox_};
        for (QWidget* w : lockedConnected) w->setEnabled(false);
    }
    centreOnScreen(this);
}

void SettingsDialog::closeEvent(QCloseEvent* event)
{
    // A close request from the desktop runs the same steps as CLOSE; the
    // dialog is only hidden, never destroyed.
    event->ignore();
    closeDialog();
}

void SettingsDialog::closeDialog()
{
    if (closing_) return;  // the steps below process events; one close at a time
    closing_ = true;
    hide();
    if (mainWindow_) {
        mainWindow_->setEnabled(true);
        mainWindow_->update();
        // The keys (Esc, D, M, C, Backspace) go to the board again, as after
        // the statistics and help windows.
        mainWindow_->activateWindow();
        mainWindow_->setFocus();
    }
    if (applyDisplay_) applyDisplay_(game_.optSkinModern != skinAtShowing_);
    if (saveSettings_)
        saveSettings_();
    else
        saveopt(game_, nameFieldText(), addressFieldText());
    closing_ = false;
    // Level 3 chosen without its networks: said once, on the board.
    if (game_.optLevel == 3 && levelAtShowing_ != 3) game_.warnWeakComputer();
}

std::string SettingsDialog::nameFieldText() const
{
    return nameField_->text().toLatin1().toStdString();
}

std::string SettingsDialog::addressFieldText() const
{
    return callField_->text().toLatin1().toStdString();
}

void SettingsDialog::setStatus(const std::string& text)
{
    statusLabel_->setText(QString::fromStdString(text));
    statusLabel_->repaint();
}

void SettingsDialog::setCallerAddress(const std::string& address)
{
    callerField_->setText(QString::fromStdString(address));
}

void SettingsDialog::connectionUp()
{
    // The connection has set these rules already; the controls follow them.
    game_.useNetworkRules();
    opponentGroup_->setEnabled(false);
    placeGroup_->setEnabled(false);
    callButton_->setEnabled(false);
    listenBox_->setEnabled(false);

    playGame_->setChecked(true);
    playGroup_->setEnabled(false);

    cubeBox_->setChecked(true);
    jacobyBox_->setChecked(true);
    cubeBox_->setEnabled(false);
    jacobyBox_->setEnabled(false);
    crawfordBox_->setEnabled(false);

    diceAutomatic_->setChecked(true);
    firstAlternate_->setChecked(true);
    diceGroup_->setEnabled(false);
    firstMoveGroup_->setEnabled(false);
}

void SettingsDialog::connectionDown()
{
    callButton_->setEnabled(true);
    listenBox_->setEnabled(true);
    opponentGroup_->setEnabled(true);
    placeGroup_->setEnabled(true);
    repaint();
    playGroup_->setEnabled(true);
    cubeBox_->setEnabled(true);
    jacobyBox_->setEnabled(true);
    crawfordBox_->setEnabled(true);
    diceGroup_->setEnabled(true);
    firstMoveGroup_->setEnabled(true);
}

bool SettingsDialog::openVolumeControl()
{
    for (const auto& control : kVolumeControls) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(control.program));
        if (program.isEmpty()) continue;
        QStringList arguments;
        if (control.argument) arguments << QString::fromLatin1(control.argument);
        if (QProcess::startDetached(program, arguments)) return true;
    }
    // Said where the player looks, beside the button, until the pointer moves on.
    QToolTip::showText(volumeButton_->mapToGlobal(QPoint(0, volumeButton_->height())),
                       QString::fromLatin1(kNoVolumeControl), volumeButton_, {}, 6000);
    return false;
}

void SettingsDialog::mailLocalAddress()
{
    QUrl url(QStringLiteral("mailto:"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"),
                       QStringLiteral("Korvela 2 : IP = ") + localIpField_->text());
    url.setQuery(query);
    QDesktopServices::openUrl(url);
}

void SettingsDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
}

}  // namespace kv2
