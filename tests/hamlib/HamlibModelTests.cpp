// Hamlib's model list as the settings show it, and the names of a rig.

#include "HamlibModels.h"
#include "HamlibRig.h"

#include <gtest/gtest.h>

#include <set>

namespace ombrel {
namespace {

TEST(HamlibModels, ListHoldsHamlibsModelsOnceEachSortedByMakerAndModel)
{
    const std::vector<HamlibModel> models = HamlibModels();
    // An empty list would pass the loop below without a single check, so the size is asserted
    // first.
    ASSERT_GT(models.size(), 200u); // Debian's Hamlib 4.5 drives about 280
    std::set<qint32> numbers;
    for (std::size_t i = 0; i < models.size(); ++i) {
        // insert reports false in second for a number already in the set, so a model listed twice
        // fails here.
        EXPECT_TRUE(numbers.insert(models[i].number).second) << models[i].number;
        EXPECT_FALSE(models[i].model.isEmpty()) << models[i].number;
        if (i > 0) {
            // Neighbours are compared without regard to case. The model name decides only between
            // two entries of the same maker, and equal names may stand side by side.
            const int byMaker =
                models[i - 1].manufacturer.compare(models[i].manufacturer, Qt::CaseInsensitive);
            EXPECT_TRUE(byMaker < 0 ||
                        (byMaker == 0 &&
                         models[i - 1].model.compare(models[i].model, Qt::CaseInsensitive) <= 0))
                << models[i - 1].displayName().toStdString() << " before "
                << models[i].displayName().toStdString();
        }
    }
}

TEST(HamlibModels, KnownModelsWithTheirNamesAndPorts)
{
    struct Case
    {
        qint32 number;
        const char* name;
        HamlibPortKind port;
    } const cases[] = {
        {HAMLIB_MODEL_DUMMY, "Hamlib Dummy", HamlibPortKind::Other},
        {HAMLIB_MODEL_NET_RIGCTL, "Hamlib NET rigctl", HamlibPortKind::Network},
        {3073, "Icom IC-7300", HamlibPortKind::Serial},
        {1020, "Yaesu FT-817", HamlibPortKind::Serial},
        {2014, "Kenwood TS-2000", HamlibPortKind::Serial},
    };
    const std::vector<HamlibModel> models = HamlibModels();
    for (const Case& c : cases) {
        // The lookup by number and the full list are separate ways to a model; each case goes
        // through both, and they must give the same name.
        const std::optional<HamlibModel> found = FindHamlibModel(c.number);
        ASSERT_TRUE(found) << c.number;
        EXPECT_EQ(found->displayName(), QString::fromLatin1(c.name));
        EXPECT_EQ(found->portKind, c.port) << c.name;
        const auto listed = std::find_if(models.begin(), models.end(), [&](const HamlibModel& m) {
            return m.number == c.number;
        });
        // This has to stop the test, as the next line dereferences the iterator.
        ASSERT_NE(listed, models.end()) << c.name;
        EXPECT_EQ(listed->displayName(), found->displayName());
    }
}

TEST(HamlibModels, UnknownNumbersAreNoModelAndNamedByNumber)
{
    for (const qint32 number : {0, -1, 999999}) {
        EXPECT_FALSE(FindHamlibModel(number)) << number;
        // With no model to take a name from, the number itself goes into the text, so -1 gives
        // "Hamlib model -1".
        EXPECT_EQ(HamlibRigName(HamlibRig{number, {}, 0}),
                  QStringLiteral("Hamlib model %1").arg(number));
    }
    // The spaces around the address are trimmed, and the rate of 19200 does not appear in the
    // description.
    EXPECT_EQ(HamlibRigDescription(HamlibRig{3073, QStringLiteral(" /dev/ttyUSB0 "), 19200}),
              QStringLiteral("Icom IC-7300 on /dev/ttyUSB0"));
    // Without an address the " on " part is left out too, leaving the bare name.
    EXPECT_EQ(HamlibRigDescription(HamlibRig{HAMLIB_MODEL_DUMMY, {}, 0}),
              QStringLiteral("Hamlib Dummy"));
}

} // namespace
} // namespace ombrel
