/*
 * Checks the query text that gethrvShort builds to describe the installation, among it screen
 * size, device name and channel. The tests vary the first two by replacing the current device
 * profile, and the channel by changing the stored rawR value. The fixture's model exists before a
 * test changes anything: a new profile shows in its next call, while its channel stays as it was
 * at construction.
 */
#include "ModelFixture.h"

#include "kit/base/DeviceProfile.h"

namespace talvex::test {
namespace {

using ClientQueryTailTest = ModelFixture;

TEST_F(ClientQueryTailTest, DescribesTheInstallationKeyByKey) {
    EXPECT_EQ(model->gethrvShort(), tail());
    EXPECT_EQ(kit::DeviceIdentifier::value().size(), 40u);
}

TEST_F(ClientQueryTailTest, ScreenSizesAreSentAsTheServersExpectThem) {
    struct Case {
        bool fourInch;
        float scale;
        const char* expected;
    };
    // width stays 640 and height follows the 4-inch flag alone, 960 or 1136. Only dr takes the
    // scale, as points times scale: 320 by 568 at scale 3 gives 960*1704.
    for (const Case& c : {Case{false, 2, "&width=640&height=960&dr=640*960&"},
                          Case{false, 1, "&width=640&height=960&dr=320*480&"},
                          Case{true, 2, "&width=640&height=1136&dr=640*1136&"},
                          Case{true, 3, "&width=640&height=1136&dr=960*1704&"}}) {
        auto profile = kit::DeviceProfile::current();
        profile.setIs4Inch(c.fourInch);
        profile.setScale(c.scale);
        kit::DeviceProfile::set(profile);
        EXPECT_NE(model->gethrvShort().find(c.expected), std::string::npos)
            << model->gethrvShort() << " lacks " << c.expected;
    }
}

TEST_F(ClientQueryTailTest, DeviceNamesComeFromTheMachineTable) {
    const std::pair<const char*, const char*> table[] = {
        {"iPhone1,1", "iPhone1G"},  {"iPhone1,2", "iPhone3G"},       {"iPhone2,1", "iPhone3GS"},
        {"iPhone3,1", "iPhone4"},   {"iPhone4,1", "iPhone4S"},       {"iPhone5,1", "iPhone5_1"},
        {"iPhone5,2", "iPhone5_2"}, {"iPhone3,2", "VerizoniPhone4"}, {"iPod1,1", "iPodTouch1G"},
        {"iPod2,1", "iPodTouch2G"}, {"iPod3,1", "iPodTouch3G"},      {"iPod4,1", "iPodTouch4G"},
        {"iPad1,1", "iPad"},        {"iPad2,1", "iPad2_WiFi"},       {"iPad2,2", "iPad2_GSM"},
        {"iPad2,3", "iPad2_CDMA"},  {"i386", "Simulator"},           {"x86_64", "Simulator"},
        {"iPhone5,3", "iPhone5,3"}, {"iPhone6,1", "iPhone6,1"},      {"iphone5,2", "iphone5,2"},
    };
    // Machines outside the table keep their raw name, and the match is case-sensitive: iphone5,2
    // comes back as it stands.
    for (const auto& [machine, name] : table) {
        auto profile = kit::DeviceProfile::current();
        profile.setMachine(machine);
        kit::DeviceProfile::set(profile);
        EXPECT_EQ(ClientQueryTail::deviceName(), name) << machine;
        // The & on both sides demands the whole value; without the closing one, iPad would also be
        // found in iPad2_WiFi.
        EXPECT_NE(model->gethrvShort().find(std::string("&dn=") + name + "&"), std::string::npos) << machine;
    }
}

TEST_F(ClientQueryTailTest, FirstModelOfAnInstallationRecordsItsChannel) {
    EXPECT_EQ(defaults().stringForKey("rawR"), "0005");
    EXPECT_TRUE(model->gethrvShort().ends_with("&r=0005-0005"));
}

TEST_F(ClientQueryTailTest, ChannelOfTheFirstInstallationIsKeptAcrossBuilds) {
    // The first half of r is the stored channel, the second the build's own. The new model reads
    // 0003 and leaves it in place, giving 0003-0005.
    defaults().setObject(kit::Value("0003"), "rawR");
    auto later = kit::make<WallpaperModel>();
    EXPECT_TRUE(later->gethrvShort().ends_with("&r=0003-0005"));
    EXPECT_EQ(defaults().stringForKey("rawR"), "0003");
    // The model made before keeps the value it was made with.
    EXPECT_TRUE(model->gethrvShort().ends_with("&r=0005-0005"));
}

TEST_F(ClientQueryTailTest, DocumentsPathEndsInOneSlash) {
    auto path = model->myAppDocumentDir();
    EXPECT_EQ(path, kit::AppHome::documents().string() + "/");
    EXPECT_FALSE(path.ends_with("//"));
    EXPECT_EQ(kit::make<WallpaperModel>()->myAppDocumentDir(), path);
}

}  // namespace
}  // namespace talvex::test
