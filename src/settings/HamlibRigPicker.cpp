/*
 * Offers Hamlib's model list with a search box over it, plus the port and baud rate that go with
 * the model. The constructor fills one item model, which the list view shows through a filter.
 * Typing narrows the filter and then settles the current row again, and each change of current row
 * adapts the port hint and the baud box. That row is the only record of the chosen model, so
 * setRig, rig and missingText all work through it.
 */
#include "HamlibRigPicker.h"

#include "HamlibModels.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <cmath>

namespace ombrel {

namespace {

// Each item carries its number and port kind beside its text. The filter passes these roles
// through, so the code reads them from a filtered index without mapping back to the source row.
constexpr int NUMBER_ROLE = Qt::UserRole + 1;
constexpr int PORT_KIND_ROLE = Qt::UserRole + 2;
constexpr qint32 BAUD_RATES[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

} // namespace

// Keeps the rows in which every word of the search appears.
class ModelSearchFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setWords(const QString& text)
    {
        // Dropping empty parts keeps stray spaces harmless: "icom  7300 " gives two words, and
        // blank text gives none, which lets every row pass.
        m_words = text.split(u' ', Qt::SkipEmptyParts);
        invalidateFilter();
    }

protected:
    // The words may stand in any order and match inside longer ones, so "7300 icom" finds a row
    // reading "Icom IC-7300".
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QString text = sourceModel()->index(row, 0, parent).data().toString();
        for (const QString& word : m_words)
            if (!text.contains(word, Qt::CaseInsensitive))
                return false;
        return true;
    }

private:
    QStringList m_words;
};

HamlibRigPicker::HamlibRigPicker(QWidget* parent, double scale) : QWidget(parent)
{
    // Rounds to the nearest pixel after scaling: a length of 345 at scale 1.5 is 517.5 and becomes
    // 518.
    auto px = [scale](int length) { return static_cast<int>(std::lround(length * scale)); };
    auto place = [&px](QWidget* control, int l, int t, int w, int h) {
        control->setGeometry(px(l), px(t), px(w), px(h));
    };
    resize(px(DESIGN_WIDTH), px(DESIGN_HEIGHT));

    Search_edt = new QLineEdit(this);
    place(Search_edt, 16, 20, 345, 23);
    Search_edt->setPlaceholderText(QStringLiteral("Type to search, e.g. icom 7300"));
    Search_edt->setClearButtonEnabled(true);
    Model_lbl = new QLabel(QStringLiteral("Rig model (from Hamlib's list)"), this);
    Model_lbl->move(px(16), px(2));
    Model_lbl->setBuddy(Search_edt);

    m_models = new QStandardItemModel(this);
    for (const HamlibModel& model : HamlibModels()) {
        // The number belongs in the visible text because the filter searches only that text; the
        // role below holds it for the code.
        auto* item =
            new QStandardItem(QStringLiteral("%1 (%2)").arg(model.displayName()).arg(model.number));
        item->setData(model.number, NUMBER_ROLE);
        item->setData(static_cast<int>(model.portKind), PORT_KIND_ROLE);
        item->setEditable(false);
        m_models->appendRow(item);
    }
    m_filter = new ModelSearchFilter(this);
    m_filter->setSourceModel(m_models);
    Model_lst = new QListView(this);
    place(Model_lst, 16, 48, 345, 144);
    Model_lst->setModel(m_filter);
    Model_lst->setSelectionMode(QAbstractItemView::SingleSelection);
    Model_lst->setToolTip(QStringLiteral("The rig as Hamlib names it; \"Hamlib NET rigctl\" "
                                         "reaches a rig that a rigctld serves."));

    Port_edt = new QLineEdit(this);
    place(Port_edt, 200, 204, 161, 23);
    Port_edt->setToolTip(QStringLiteral("A serial or USB device such as /dev/ttyUSB0, or "
                                        "host:port for a network model such as rigctld."));
    Port_lbl = new QLabel(QStringLiteral("Port"), this);
    Port_lbl->move(px(16), px(208));
    Port_lbl->setBuddy(Port_edt);

    Baud_cmb = new QComboBox(this);
    place(Baud_cmb, 200, 236, 161, 24);
    // The entry with data 0 must stay first, since setRig falls back to row 0.
    Baud_cmb->addItem(QStringLiteral("The model's own"), 0);
    for (const qint32 rate : BAUD_RATES)
        Baud_cmb->addItem(QString::number(rate), rate);
    Baud_cmb->setToolTip(QStringLiteral("The serial port's speed, as set on the rig."));
    Baud_lbl = new QLabel(QStringLiteral("Baud rate"), this);
    Baud_lbl->move(px(16), px(240));
    Baud_lbl->setBuddy(Baud_cmb);

    setTabOrder(Search_edt, Model_lst);
    setTabOrder(Model_lst, Port_edt);
    setTabOrder(Port_edt, Baud_cmb);

    connect(Search_edt, &QLineEdit::textChanged, this, &HamlibRigPicker::SearchChanged);
    // The view gets its selection model from setModel, so this connection has to come after that
    // call.
    connect(Model_lst->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &HamlibRigPicker::ModelChosen);
}

// The number is taken before filtering, because the current row may vanish with it. If the model
// is no longer listed, ChooseModel clears the current row and the first match takes its place;
// with no match at all, nothing is chosen.
void HamlibRigPicker::SearchChanged(const QString& text)
{
    const std::optional<qint32> chosen = chosenModel();
    m_filter->setWords(text);
    // The chosen model stays chosen while it is in sight; otherwise the
    // first one found is offered.
    if (chosen)
        ChooseModel(*chosen);
    if (!chosenModel() && m_filter->rowCount() > 0)
        Model_lst->setCurrentIndex(m_filter->index(0, 0));
}

void HamlibRigPicker::ModelChosen()
{
    const QModelIndex current = Model_lst->currentIndex();
    // With no current row the kind counts as Other, which greys the baud box and empties the port
    // hint.
    const auto kind = current.isValid()
                          ? static_cast<HamlibPortKind>(current.data(PORT_KIND_ROLE).toInt())
                          : HamlibPortKind::Other;
    Baud_cmb->setEnabled(kind == HamlibPortKind::Serial);
    Port_edt->setPlaceholderText(kind == HamlibPortKind::Network
                                     ? QString::fromUtf16(RIGCTLD_DEFAULT_ADDRESS)
                                 : kind == HamlibPortKind::Serial ? QStringLiteral("/dev/ttyUSB0")
                                                                  : QString());
}

// Searches only the rows the filter lets through, so a model hidden by the search counts as
// absent. A number that is not found leaves no model chosen.
void HamlibRigPicker::ChooseModel(qint32 number)
{
    for (int row = 0; row < m_filter->rowCount(); ++row) {
        const QModelIndex index = m_filter->index(row, 0);
        if (index.data(NUMBER_ROLE).toInt() == number) {
            Model_lst->setCurrentIndex(index);
            Model_lst->scrollTo(index);
            return;
        }
    }
    Model_lst->setCurrentIndex(QModelIndex());
}

void HamlibRigPicker::setRig(const HamlibRig& rig)
{
    // Clearing the search first brings every model back into the list, so that ChooseModel can
    // find this one.
    Search_edt->clear();
    ChooseModel(rig.model);
    Port_edt->setText(rig.port);
    const int baud = Baud_cmb->findData(rig.baud);
    // findData gives -1 for a rate outside the list, which then shows as "The model's own"; 9600
    // is found at row 4.
    Baud_cmb->setCurrentIndex(baud >= 0 ? baud : 0);
    // Called directly because no signal comes when the current row stays the same, for example
    // when none was chosen before or after.
    ModelChosen();
}

std::optional<qint32> HamlibRigPicker::chosenModel() const
{
    const QModelIndex current = Model_lst->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return current.data(NUMBER_ROLE).toInt();
}

HamlibRig HamlibRigPicker::rig() const
{
    // Without a chosen model the number is 0, the case missingText reports first. The baud rate is
    // read even while its box is greyed.
    return HamlibRig{chosenModel().value_or(0), Port_edt->text().trimmed(),
                     Baud_cmb->currentData().toInt()};
}

QString HamlibRigPicker::missingText() const
{
    const std::optional<qint32> model = chosenModel();
    if (!model)
        return QStringLiteral("Please choose the rig's model from Hamlib's list.");
    const std::optional<HamlibModel> found = FindHamlibModel(*model);
    // A port of blanks alone counts as empty. Models whose kind is neither serial nor network may
    // go without a port, and reach the empty answer at the end.
    if (!found || !Port_edt->text().trimmed().isEmpty())
        return {};
    if (found->portKind == HamlibPortKind::Serial)
        return QStringLiteral("Please enter the serial port the rig is on, e.g. /dev/ttyUSB0.");
    if (found->portKind == HamlibPortKind::Network)
        return QStringLiteral("Please enter the rig's network address as host:port, e.g. "
                              "127.0.0.1:4532 for a rigctld on this computer.");
    return {};
}

} // namespace ombrel
