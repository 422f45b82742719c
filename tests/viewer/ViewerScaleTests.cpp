// The viewers' value scale and fill: fixed limits and an unfilled area
// change the picture of every viewer and are kept in the settings key
// under their names and types; stored values of the wrong kind are
// ignored rather than stopping a viewer.

#include "ViewerTestSupport.h"

#include "GraphColors.h"
#include "Registry.h"
#include "SettingsKey.h"
#include "TGraphBox.h"
#include "ViewerPlot.h"
#include "ViewerScale.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace viewertest;

namespace {

// The first test reads this key and the second writes it through TRegistry directly, so the names
// and types in the store are checked apart from LoadViewerScale.
const QString KEY = QString::fromUtf16(ombrel::REG_KEY_PATH);

class ViewerScaleTest : public ViewerFixture
{
protected:
    // The scale belongs to the class, and the base fixture resets only the view options, so
    // without this a changed scale would carry over into the next test.
    ~ViewerScaleTest() override { Tfrm_GraphView::SetScale(TViewerScale{}); }

    Tfrm_GraphView* open(const QString& name)
    {
        Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(twoHours(name), 0);
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // pointer. Callers therefore have to check for null themselves.
        EXPECT_NE(viewer, nullptr);
        if (viewer) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer));
            // repaint() draws at once where update() would only queue a paint, so the frame the
            // tests read next comes from a finished drawing.
            viewer->Graph_pbx->repaint();
        }
        return viewer;
    }
    // A pixel just above the bottom of the plot, halfway across.
    static QRgb underTheLine(Tfrm_GraphView* viewer)
    {
        const ombrel::TGraphFrame& f = viewer->Plot().Frame();
        const QImage image = viewer->Graph_pbx->grab().toImage();
        const double ratio = image.devicePixelRatio();
        return image.pixel(static_cast<int>(f.Plot.center().x() / ratio * ratio),
                           static_cast<int>(f.Plot.bottom()) - 4);
    }
};

TEST_F(ViewerScaleTest, FixedLimitsAndFillReachEveryViewerAndTheStore)
{
    Tfrm_GraphView* first = open(QStringLiteral("a.csv"));
    Tfrm_GraphView* second = open(QStringLiteral("b.csv"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Tfrm_GraphView::Scale(), TViewerScale{});
    EXPECT_EQ(underTheLine(first), ombrel::GRAPH_LIGHT.Fill);
    // Fitted to -110 .. -102.
    EXPECT_GT(first->Plot().Frame().VMin, -115);

    first->Statistics_btn->click();
    // The readings run from -110 to -102, so limits of -130 and -90 cannot be mistaken for a
    // fitted scale.
    first->Scale_ctl->Low_edt->setValue(-130);
    first->Scale_ctl->High_edt->setValue(-90);
    first->Scale_ctl->Fixed_chk->setChecked(true);
    first->Scale_ctl->Fill_chk->setChecked(false);
    // Only the first viewer's controls were touched. The second has to follow through the shared
    // scale.
    for (Tfrm_GraphView* viewer : {first, second}) {
        viewer->Graph_pbx->repaint();
        EXPECT_EQ(viewer->Plot().Frame().VMin, -130);
        EXPECT_EQ(viewer->Plot().Frame().VMax, -90);
        EXPECT_NE(underTheLine(viewer), ombrel::GRAPH_LIGHT.Fill);
    }
    EXPECT_TRUE(second->Scale_ctl->Fixed_chk->isChecked());

    ombrel::TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(KEY));
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("ViewerScaleFixed")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("ViewerScaleLow")), -130);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("ViewerScaleHigh")), -90);
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("ViewerFill")));
    reg.CloseKey();
    EXPECT_EQ(LoadViewerScale(), (TViewerScale{true, -130, -90, false}));
}

TEST_F(ViewerScaleTest, StoredValuesOfTheWrongKindKeepTheirDefaults)
{
    {
        ombrel::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(KEY, true));
        reg.WriteString(QStringLiteral("ViewerScaleFixed"), QStringLiteral("yes"));
        reg.WriteInteger(QStringLiteral("ViewerScaleLow"), -140);
        // The text would parse as a number, so this shows that the stored type decides and not the
        // content. Good values stand between the bad ones to prove that one bad value does not end
        // the loading.
        reg.WriteString(QStringLiteral("ViewerScaleHigh"), QStringLiteral("-60"));
        reg.WriteBool(QStringLiteral("ViewerFill"), false);
        reg.CloseKey();
    }
    const TViewerScale loaded = LoadViewerScale();
    EXPECT_FALSE(loaded.Fixed);
    EXPECT_EQ(loaded.Low, -140);
    EXPECT_EQ(loaded.High, TViewerScale{}.High);
    EXPECT_FALSE(loaded.Fill);
}

} // namespace
