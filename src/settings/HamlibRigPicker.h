#pragma once
// HamlibRigPicker: the part of the settings dialog that chooses a rig
// through Hamlib: Hamlib's model list, searched by typing (every word typed
// must appear in the manufacturer, the model or the number), the port and,
// for serial models, the baud rate. It holds no settings of its own: it
// shows a HamlibRig and gives back what the user made of it.

#include "HamlibRig.h"

#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStandardItemModel;

namespace ombrel {

class ModelSearchFilter;

class HamlibRigPicker : public QWidget
{
public:
    // Designed size, in pixels at 96 dpi.
    static constexpr int DESIGN_WIDTH = 380;
    static constexpr int DESIGN_HEIGHT = 268;

    // px: the owner's scaling of a designed length.
    HamlibRigPicker(QWidget* parent, double scale);

    void setRig(const HamlibRig& rig);
    HamlibRig rig() const;
    // Nothing while no model is chosen.
    std::optional<qint32> chosenModel() const;
    // What is missing before the rig can be saved, for the user; empty
    // when nothing is.
    QString missingText() const;

    QLabel* Model_lbl = nullptr;
    QLineEdit* Search_edt = nullptr;
    QListView* Model_lst = nullptr;
    QLabel* Port_lbl = nullptr;
    QLineEdit* Port_edt = nullptr;
    QLabel* Baud_lbl = nullptr;
    QComboBox* Baud_cmb = nullptr;

private:
    void SearchChanged(const QString& text);
    void ModelChosen();
    void ChooseModel(qint32 number);

    QStandardItemModel* m_models = nullptr;
    ModelSearchFilter* m_filter = nullptr;
};

} // namespace ombrel
