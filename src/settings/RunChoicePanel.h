#pragma once
// RunChoicePanel: the settings dialog's page for running on its own:
// polling and capturing at launch, a new file at each midnight UTC, and the
// folder captures go to. It holds no settings of its own: it shows a
// RunChoice and gives back what the user made of it.

#include "RunChoice.h"

#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ombrel {

class RunChoicePanel : public QWidget
{
public:
    // Designed size, in pixels at 96 dpi.
    static constexpr int DESIGN_WIDTH = 380;
    static constexpr int DESIGN_HEIGHT = 244;

    // scale: the owner's scaling of a designed length; usualFolder: where
    // captures go while no folder is chosen.
    RunChoicePanel(QWidget* parent, double scale, const QString& usualFolder);

    void setRunChoice(const RunChoice& choice);
    RunChoice runChoice() const;
    // Why the folder typed cannot be kept, for the user; empty when it can.
    QString folderProblem() const;

    QCheckBox* Poll_chk = nullptr;
    QCheckBox* Capture_chk = nullptr;
    QCheckBox* Daily_chk = nullptr;
    QLabel* Daily_lbl = nullptr;
    QLabel* Folder_lbl = nullptr;
    QLineEdit* Folder_edt = nullptr;
    QPushButton* Folder_btn = nullptr;
    QLabel* FolderNote_lbl = nullptr;

private:
    void LaunchChanged();
    void DailyClicked(bool checked);
    void Folder_btnClick();
    // The check mark and its explanation for the file-a-day choice.
    void ShowDaily();

    // What the user chose for the file a day; nothing while the default
    // holds.
    std::optional<bool> m_daily;
    QString m_usualFolder;
};

// The folder as it is stored: trimmed, a leading "~" made the home folder.
QString StoredCaptureFolder(const QString& typed);
// Why a typed folder cannot be kept, for the user; empty when it can.
QString CaptureFolderProblem(const QString& typed);

} // namespace ombrel
