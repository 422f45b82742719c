#include "RunChoicePanel.h"

#include "Dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace ombrel {

namespace {

const QString kDailyDefault =
    QStringLiteral("Unless you change it: a capture started at launch moves to a new file at "
                   "each midnight UTC; one begun with Begin Capture keeps one file.");
const QString kDailyOn = QStringLiteral("Every capture moves to a new file at each midnight UTC.");
const QString kDailyOff = QStringLiteral("Every capture keeps one file, however long it runs.");

} // namespace

QString StoredCaptureFolder(const QString& typed)
{
    const QString folder = typed.trimmed();
    // The shell's shorthand for the home folder is stored as the folder it
    // names, so that the setting reads the same wherever it is looked at;
    // other references stay as typed and are expanded when the folder is
    // used (ExpandFolderReferences, which knows "~" as well).
    if (folder == u'~' || folder.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + folder.mid(1);
    return folder;
}

QString CaptureFolderProblem(const QString& typed)
{
    const QString folder = StoredCaptureFolder(typed);
    for (const QChar c : folder)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("Please enter the capture folder on one line, without line "
                                  "breaks or tabs.");
    // A relative folder would depend on where the program was started from.
    // A leading environment reference such as $HOME is expanded when the
    // folder is used.
    if (!folder.isEmpty() && !folder.startsWith(u'/') && !folder.startsWith(u'$'))
        return QStringLiteral("Please enter the capture folder as a full path starting with /, "
                              "such as %1/Captures, or leave it empty for the usual place.")
            .arg(QDir::homePath());
    return {};
}

RunChoicePanel::RunChoicePanel(QWidget* parent, double scale, const QString& usualFolder)
    : QWidget(parent), m_usualFolder(usualFolder)
{
    auto px = [scale](int length) { return static_cast<int>(std::lround(length * scale)); };
    auto place = [&px](QWidget* control, int l, int t, int w, int h) {
        control->setGeometry(px(l), px(t), px(w), px(h));
    };
    resize(px(DESIGN_WIDTH), px(DESIGN_HEIGHT));

    Poll_chk = new QCheckBox(QStringLiteral("Start &polling when Ombrel starts"), this);
    place(Poll_chk, 16, 12, 345, 22);
    Poll_chk->setToolTip(QStringLiteral("Connect to the radio and poll it as soon as the "
                                        "program starts, as Start Poller does."));
    // Indented under the polling it needs.
    Capture_chk = new QCheckBox(QStringLiteral("Start a capture &when polling starts"), this);
    place(Capture_chk, 36, 36, 325, 22);
    Capture_chk->setToolTip(QStringLiteral("Begin a capture once polling has started at launch, "
                                           "named from the date and band."));

    Daily_chk = new QCheckBox(QStringLiteral("&New file at 00:00 UTC"), this);
    place(Daily_chk, 16, 68, 345, 22);
    Daily_lbl = new QLabel(this);
    place(Daily_lbl, 36, 90, 325, 44);
    Daily_lbl->setWordWrap(true);
    Daily_lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Daily_chk->setAccessibleDescription(kDailyDefault);

    Folder_edt = new QLineEdit(this);
    place(Folder_edt, 16, 162, 255, 24);
    Folder_edt->setPlaceholderText(QStringLiteral("Usual place: ") + usualFolder);
    Folder_edt->setToolTip(QStringLiteral("The folder capture files are written to; it is made "
                                          "when a capture begins. $HOME and the like may be "
                                          "used."));
    Folder_lbl = new QLabel(QStringLiteral("Capture &folder"), this);
    Folder_lbl->move(px(16), px(142));
    Folder_lbl->setBuddy(Folder_edt);
    Folder_btn = new QPushButton(QStringLiteral("&Browse..."), this);
    place(Folder_btn, 279, 161, 82, 26);
    Folder_btn->setAccessibleName(QStringLiteral("Browse for the capture folder"));
    FolderNote_lbl = new QLabel(QStringLiteral("Left empty, captures go to %1. A folder that "
                                               "does not exist yet is made when a capture "
                                               "begins.")
                                    .arg(usualFolder),
                                this);
    place(FolderNote_lbl, 16, 192, 345, 48);
    FolderNote_lbl->setWordWrap(true);
    FolderNote_lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FolderNote_lbl->setTextInteractionFlags(Qt::TextSelectableByMouse);

    setTabOrder(Poll_chk, Capture_chk);
    setTabOrder(Capture_chk, Daily_chk);
    setTabOrder(Daily_chk, Folder_edt);
    setTabOrder(Folder_edt, Folder_btn);

    connect(Poll_chk, &QCheckBox::toggled, this, &RunChoicePanel::LaunchChanged);
    connect(Capture_chk, &QCheckBox::toggled, this, &RunChoicePanel::LaunchChanged);
    connect(Daily_chk, &QCheckBox::clicked, this, &RunChoicePanel::DailyClicked);
    connect(Folder_btn, &QPushButton::clicked, this, &RunChoicePanel::Folder_btnClick);
    LaunchChanged();
}

void RunChoicePanel::setRunChoice(const RunChoice& choice)
{
    Poll_chk->setChecked(choice.pollAtLaunch);
    Capture_chk->setChecked(choice.captureAtLaunch);
    m_daily = choice.dailyFiles;
    Folder_edt->setText(choice.captureFolder);
    LaunchChanged();
}

RunChoice RunChoicePanel::runChoice() const
{
    RunChoice choice;
    choice.pollAtLaunch = Poll_chk->isChecked();
    // A capture at launch needs the polling at launch; the box keeps its
    // mark while greyed, but what it promises is off.
    choice.captureAtLaunch = Poll_chk->isChecked() && Capture_chk->isChecked();
    choice.dailyFiles = m_daily;
    choice.captureFolder = StoredCaptureFolder(Folder_edt->text());
    return choice;
}

QString RunChoicePanel::folderProblem() const
{
    return CaptureFolderProblem(Folder_edt->text());
}

void RunChoicePanel::LaunchChanged()
{
    Capture_chk->setEnabled(Poll_chk->isChecked());
    ShowDaily();
}

void RunChoicePanel::DailyClicked(bool checked)
{
    m_daily = checked;
    ShowDaily();
}

void RunChoicePanel::ShowDaily()
{
    // While nothing is chosen the mark shows what the capture at launch
    // will do, the one capture the default gives a file a day.
    Daily_chk->setChecked(m_daily.value_or(runChoice().captureAtLaunch));
    const QString explained = !m_daily ? kDailyDefault : *m_daily ? kDailyOn : kDailyOff;
    Daily_lbl->setText(explained);
    Daily_chk->setAccessibleDescription(explained);
}

void RunChoicePanel::Folder_btnClick()
{
    // The picker starts in the folder typed, or in the usual one.
    const QString typed = StoredCaptureFolder(Folder_edt->text());
    const bool usable = !typed.isEmpty() && CaptureFolderProblem(typed).isEmpty();
    const std::optional<QString> chosen = CurrentDialogs().chooseFolder(
        window(), QStringLiteral("Capture Folder"), usable ? typed : m_usualFolder);
    if (chosen)
        Folder_edt->setText(*chosen);
    Folder_edt->setFocus();
}

} // namespace ombrel
