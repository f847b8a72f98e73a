// The framework's dialog life and icon choice on the headless port: a dialog that cannot be
// created, the modal loop's idle messages, and which images of an icon group make the icon,
// without a display.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <HeadlessDialog.h>

#include <AfxResources.h>
#include <afxpriv.h>
#include <afxwin.h>

namespace {

using tallyvane::resources::DialogItem;
using tallyvane::resources::DialogTemplate;
using tallyvane::resources::IconGroup;

constexpr UINT kTemplateId = 300;
constexpr UINT kMissingTemplateId = 999;
constexpr UINT kFirstIconId = 500;

constexpr DialogItem kItems[] = {
    {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 7, 20, 50, 14, IDOK, u"button",
     u"Run"},
};
constexpr DialogTemplate kDialogs[] = {
    {kTemplateId, LANG_JAPANESE_JAPAN, WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT, 0, 0, 0,
     120, 80, u"Life", 9, 400, false, DEFAULT_CHARSET, u"Sans", kItems},
};

struct Image {
    unsigned size;
    unsigned bitCount;
};

// An .ico file's directory with a few bytes of data for each image; the port decodes nothing,
// so the data need not be pictures.
std::vector<unsigned char> Ico(std::initializer_list<Image> images) {
    std::vector<unsigned char> ico = {0, 0, 1, 0, static_cast<unsigned char>(images.size()), 0};
    constexpr unsigned kDataBytes = 4;
    unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
    for (const Image& image : images) {
        const unsigned char size = image.size >= 256 ? 0 : static_cast<unsigned char>(image.size);
        ico.insert(ico.end(), {size, size, 0, 0, 1, 0, static_cast<unsigned char>(image.bitCount),
                               0, kDataBytes, 0, 0, 0, static_cast<unsigned char>(offset),
                               static_cast<unsigned char>(offset >> 8), 0, 0});
        offset += kDataBytes;
    }
    ico.resize(offset, 0xAB);
    return ico;
}

// Two 16s and two 32s of different depths, a size in between, one above the window icon's
// largest, and a picture that is not square.
const std::vector<unsigned char> kIco =
    Ico({{32, 8}, {16, 4}, {16, 32}, {24, 32}, {32, 32}, {48, 32}, {64, 32}});
// One group per case: loaded icons are shared by ID.
const IconGroup kIcons[] = {{kFirstIconId, LANG_JAPANESE_JAPAN, kIco},
                            {kFirstIconId + 1, LANG_JAPANESE_JAPAN, kIco},
                            {kFirstIconId + 2, LANG_JAPANESE_JAPAN, kIco},
                            {kFirstIconId + 3, LANG_JAPANESE_JAPAN, kIco}};
const tallyvane::resources::ResourceTable kResources{kDialogs, kIcons, nullptr};

CWinApp theApp;

class HeadlessFramework : public ::testing::Test {
protected:
    void SetUp() override { tallyvane::resources::RegisterModuleResources(kResources); }
    void TearDown() override {
        tallyvane::testing::SetModalScript(nullptr);
        tallyvane::testing::SetDialogFontMissing(false);
        tallyvane::testing::SetStandardIconSize(32);
    }
};

TEST_F(HeadlessFramework, ADialogThatCannotBeCreatedReturnsMinusOneAndIsNoLongerTheMainWindow) {
    const struct {
        const char* name;
        UINT templateId;
        bool fontMissing;
    } cases[] = {
        {"no such template", kMissingTemplateId, false},
        {"no dialog font", kTemplateId, true},
    };
    for (const auto& c : cases) {
        tallyvane::testing::SetDialogFontMissing(c.fontMissing);
        bool ran = false;
        tallyvane::testing::SetModalScript([&] { ran = true; });
        CDialog dialog(c.templateId);
        theApp.m_pMainWnd = &dialog;
        EXPECT_EQ(dialog.DoModal(), -1) << c.name;
        EXPECT_EQ(theApp.m_pMainWnd, nullptr) << c.name;
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr) << c.name;
        EXPECT_FALSE(ran) << c.name;
    }
    // The same dialog runs once the font is there, and its window is gone when DoModal returns.
    tallyvane::testing::SetDialogFontMissing(false);
    CDialog dialog(kTemplateId);
    tallyvane::testing::SetModalScript([&] { dialog.SendMessage(WM_COMMAND, IDOK); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

// A dialog that writes down its idle messages and asks for two in a row each time the loop
// goes idle; `afterIdle` runs after each.
class IdleDialog : public CDialog {
public:
    IdleDialog() : CDialog(kTemplateId) {}
    std::vector<std::string> log;
    std::function<void(LPARAM)> afterIdle;

protected:
    afx_msg LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam) {
        log.push_back("idle " + std::to_string(lParam) + (wParam == MSGF_DIALOGBOX ? "" : " ?"));
        if (afterIdle) afterIdle(lParam);
        return lParam == 0 ? TRUE : FALSE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(IdleDialog, CDialog)
    ON_MESSAGE(WM_KICKIDLE, &IdleDialog::OnKickIdle)
END_MESSAGE_MAP()

TEST_F(HeadlessFramework, TheModalLoopIsIdleOnlyWhenNoEventWaitsAndForAsLongAsTheDialogAsks) {
    IdleDialog dialog;
    tallyvane::testing::SetModalScript([&] {
        dialog.log.push_back("script");
        tallyvane::testing::PostEvent([&] { dialog.log.push_back("queued"); });
    });
    bool posted = false;
    dialog.afterIdle = [&](LPARAM count) {
        if (count == 1 && !posted) {
            posted = true;
            tallyvane::testing::PostEvent([&] { dialog.log.push_back("posted while idle"); });
        }
    };

    // The loop ends at the close request that the headless queue sends when it runs dry.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    // Nothing idle while events wait; TRUE asks for another message, FALSE for none until the
    // next event, after which the count starts again from 0.
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"script", "queued", "idle 0", "idle 1",
                                                    "posted while idle", "idle 0", "idle 1"}));
}

TEST_F(HeadlessFramework, TheIconIsMadeOfTheDeepestImagePerSizeAndTheNearestForTheStandardSize) {
    const struct {
        int standardSize;  // SM_CXICON
        int source;        // the image the standard picture is made from
    } cases[] = {
        {32, 32},  // its own size, the 32-bit image
        {16, 16},  // the small size, the 32-bit image
        {20, 24},  // the nearest larger, scaled down
        {64, 48},  // larger than any window icon: the largest, scaled up
    };
    UINT id = kFirstIconId;
    for (const auto& c : cases) {
        tallyvane::testing::SetStandardIconSize(c.standardSize);
        const auto chosen = tallyvane::testing::ChosenIconOf(theApp.LoadIcon(id++));
        ASSERT_TRUE(chosen) << c.standardSize;
        EXPECT_EQ(chosen->sizes, (std::vector<int>{16, 24, 32, 48})) << c.standardSize;
        EXPECT_EQ(chosen->bitCounts, (std::vector<int>{32, 32, 32, 32})) << c.standardSize;
        EXPECT_EQ(chosen->standardSource, c.source) << c.standardSize;
        EXPECT_EQ(chosen->standardSize, c.standardSize) << c.standardSize;
    }
    EXPECT_EQ(theApp.LoadIcon(kFirstIconId), theApp.LoadIcon(kFirstIconId));
    EXPECT_EQ(theApp.LoadIcon(kMissingTemplateId), nullptr);
}

}  // namespace
