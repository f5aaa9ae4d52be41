// The sequence the four one-click image tools share, over one table: the balance check, the size floor,
// what is charged and stored, failures, the locked account, a second press and a dashboard closed
// mid-run.
#include "features/dashboard/one_click/one_click_fixture.h"
#include "features/dashboard/tool_tab.h"
#include "ui/snack_bar.h"

namespace velantis::test {
namespace {

// One row per tool. The multi-angle tool gives three rows, told apart by maTypeIndex, that share
// the "multi_angle" charge type but call different generations and store under different gallery
// kinds.
std::vector<OneClickCase> cases()
{
    // Every input is the same 800 bytes; only the answers are measured against each row's floor.
    const QByteArray photo(800, 'p');
    return {
        {"banner", QStringLiteral("banner"), QStringLiteral("generateBanner"), 5000,
         QStringLiteral("Kết quả rỗng"), QStringLiteral("banner"), ToolTab::banner,
         [photo](DashboardScreenState& s) { s.banner->bannerModelImage = photo; },
         [](DashboardScreenState& s) { s.banner->generateBanner(); },
         [](DashboardScreenState& s) { return s.banner->bannerStatus; },
         [](DashboardScreenState& s) { return s.banner->bannerResult; },
         [](DashboardScreenState& s) { return s.banner->isBannerGenerating; }},
        {"food", QStringLiteral("food"), QStringLiteral("enhanceFoodImage"), 5000,
         QStringLiteral("Kết quả rỗng"), std::nullopt, ToolTab::food,
         [photo](DashboardScreenState& s) { s.food->foodRefImage = photo; },
         [](DashboardScreenState& s) { s.food->generateFood(); },
         [](DashboardScreenState& s) { return s.food->foodStatus; },
         [](DashboardScreenState& s) { return s.food->foodResult; },
         [](DashboardScreenState& s) { return s.food->isFoodGenerating; }},
        {"extraction", QStringLiteral("extract_clothing"), QStringLiteral("extractClothingOnly"), 1000,
         QStringLiteral("Tách thất bại"), QStringLiteral("extracted"), ToolTab::extractClothing,
         [photo](DashboardScreenState& s) { s.extractClothing->extractImage = photo; },
         [](DashboardScreenState& s) { s.extractClothing->runExtractClothing(); },
         [](DashboardScreenState& s) { return s.extractClothing->extractStatus; },
         [](DashboardScreenState& s) { return s.extractClothing->extractResult; },
         [](DashboardScreenState& s) { return s.extractClothing->isExtracting; }},
        {"poseGrid", QStringLiteral("multi_angle"), QStringLiteral("generateMultiAngleGrid"), 5000,
         QStringLiteral("Kết quả rỗng"), QStringLiteral("multi_angle_grid"), ToolTab::multiAngle,
         [photo](DashboardScreenState& s) {
             // The pose-grid generation receives both a face and clothing, so both are set.
             s.multiAngle->maFaceImage = photo;
             s.multiAngle->maClothingImage = photo;
         },
         [](DashboardScreenState& s) { s.multiAngle->generateMultiAngle(); },
         [](DashboardScreenState& s) { return s.multiAngle->maStatus; },
         [](DashboardScreenState& s) { return s.multiAngle->maResult; },
         [](DashboardScreenState& s) { return s.multiAngle->isMaGenerating; }},
        {"expressionSheet", QStringLiteral("multi_angle"), QStringLiteral("generateExpressionSheet"), 5000,
         QStringLiteral("Kết quả rỗng"), QStringLiteral("expression_sheet"), ToolTab::multiAngle,
         [photo](DashboardScreenState& s) {
             s.multiAngle->maFaceImage = photo;
             // maTypeIndex 1 makes generateMultiAngle() run the expression sheet, whose generation
             // takes only the face.
             s.multiAngle->maTypeIndex = 1;
         },
         [](DashboardScreenState& s) { s.multiAngle->generateMultiAngle(); },
         [](DashboardScreenState& s) { return s.multiAngle->maStatus; },
         [](DashboardScreenState& s) { return s.multiAngle->maResult; },
         [](DashboardScreenState& s) { return s.multiAngle->isMaGenerating; }},
        {"photoBooth", QStringLiteral("multi_angle"), QStringLiteral("generatePhotoboxStrip"), 5000,
         QStringLiteral("Kết quả rỗng"), QStringLiteral("photobox_strip"), ToolTab::multiAngle,
         [photo](DashboardScreenState& s) {
             s.multiAngle->maFaceImage = photo;
             // maTypeIndex 2 makes generateMultiAngle() run the photo-booth strip.
             s.multiAngle->maTypeIndex = 2;
         },
         [](DashboardScreenState& s) { s.multiAngle->generateMultiAngle(); },
         [](DashboardScreenState& s) { return s.multiAngle->maStatus; },
         [](DashboardScreenState& s) { return s.multiAngle->maResult; },
         [](DashboardScreenState& s) { return s.multiAngle->isMaGenerating; }},
    };
}

// Each test opens the dashboard on the row's tab with its inputs in place. press() runs the tool
// once and settles, so the run has ended unless a service is held.
class OneClickRunTest : public OneClickFixture, public ::testing::WithParamInterface<OneClickCase> {
protected:
    void SetUp() override
    {
        OneClickFixture::SetUp();
        open();
        state().showTab(GetParam().tab);
        GetParam().prepare(state());
        settle();
    }
    void press()
    {
        GetParam().run(state());
        settle();
    }
    QString status() { return GetParam().status(state()); }
    QString charge() const
    {
        // Gives the charge entry the fake should record, built from its default model and uid; for
        // example, "deduct(food,nano-banana-pro,user-1)".
        return QStringLiteral("deduct(%1,nano-banana-pro,user-1)").arg(GetParam().type);
    }
};

TEST_P(OneClickRunTest, BalanceEqualToThePriceRunsAndOneLessCallsNothing)
{
    const OneClickCase& tool = GetParam();
    // With a price of 40 and 39 credits the balance is one short, so the status must name 40 and
    // nothing may be generated or charged. Raising credits to exactly 40 must then be enough.
    oneClick.prices[tool.type] = 40;
    oneClick.credits = 39;
    // The answer is set at the floor, so the second press passes the size check.
    oneClick.answers[tool.generation] = bytes(tool.floor);
    press();
    EXPECT_EQ(status(), QStringLiteral("Không đủ xu! Cần 40 xu."));
    EXPECT_EQ(oneClick.count(tool.generation), 0);
    EXPECT_FALSE(tool.busy(state()));
    EXPECT_EQ(oneClick.count(QStringLiteral("deduct")), 0);

    oneClick.credits = 40;
    press();
    EXPECT_EQ(oneClick.count(tool.generation), 1);
    EXPECT_EQ(oneClick.count(QStringLiteral("deduct")), 1);
    EXPECT_EQ(status(), QString());
}

TEST_P(OneClickRunTest, AnswerBelowTheFloorFailsUnchargedAndAtTheFloorIsChargedOnceAndStored)
{
    const OneClickCase& tool = GetParam();
    // Gives one byte under the floor, as 4999 for the banner or 999 for extraction: the answer
    // must be refused with the row's message, and nothing charged or stored.
    oneClick.answers[tool.generation] = bytes(tool.floor - 1);
    press();
    EXPECT_EQ(status(), QStringLiteral("Lỗi: Exception: ") + tool.floorMessage);
    EXPECT_FALSE(tool.result(state()));
    EXPECT_EQ(oneClick.count(QStringLiteral("deduct")), 0);
    EXPECT_TRUE(oneClick.gallery.isEmpty());
    EXPECT_FALSE(tool.busy(state()));

    // The fill 'r' tells this answer apart from the rejected one, so the result check proves the
    // new bytes were kept.
    oneClick.answers[tool.generation] = bytes(tool.floor, 'r');
    press();
    EXPECT_EQ(status(), QString());
    EXPECT_EQ(tool.result(state()), bytes(tool.floor, 'r'));
    // filter() keeps every entry containing "deduct", so this checks exactly one charge, made with
    // the default model and uid.
    EXPECT_EQ(oneClick.calls.filter(QStringLiteral("deduct")), QStringList{charge()});
    // Food has no gallery kind, so nothing is stored for it.
    EXPECT_EQ(oneClick.gallery, tool.galleryKind ? QStringList{*tool.galleryKind} : QStringList());
    SnackBar* snack = SnackBar::current(window);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->kind(), SnackBar::Kind::Green);
    EXPECT_FALSE(tool.busy(state()));
}

TEST_P(OneClickRunTest, ServiceFailureShowsItsPrintedFormAndChargesNothing)
{
    const OneClickCase& tool = GetParam();
    // The expected status is the error prefix, "Exception: " and the failure text, with no charge
    // or gallery entry.
    oneClick.failures[tool.generation] = QStringLiteral("Máy chủ bận");
    press();
    EXPECT_EQ(status(), QStringLiteral("Lỗi: Exception: Máy chủ bận"));
    EXPECT_EQ(oneClick.count(QStringLiteral("deduct")), 0);
    EXPECT_TRUE(oneClick.gallery.isEmpty());
    EXPECT_FALSE(tool.busy(state()));
}

// Only a refusal for a locked account withholds the work. A refusal that is not a lock (a short
// balance) delivers, and so does a charge whose outcome could not be learnt, even for an account that
// reads as locked: that is not a refusal, and the status says the charge is unconfirmed.
TEST_P(OneClickRunTest, WhatTheChargeAnswersDecidesWhetherTheWorkIsDelivered)
{
    const OneClickCase& tool = GetParam();
    // Each row sets the charge's outcome and the account's lock flag, then states the status
    // expected and whether the work reaches the tool.
    const struct {
        const char* name;
        ChargeOutcome outcome;
        bool locked;
        QString status;
        bool delivered;
    } rows[] = {
        {"refused, locked", ChargeOutcome::Refused, true, QStringLiteral("Lỗi: Tài khoản đã bị khóa"), false},
        {"refused, not locked", ChargeOutcome::Refused, false, QString(), true},
        {"not confirmed, reads as locked", ChargeOutcome::NotConfirmed, true,
         QStringLiteral("Chưa xác nhận được giao dịch do mất kết nối. Số dư sẽ được cập nhật khi có mạng."),
         true},
    };
    // The fill is incremented per row, giving 'a', 'b' and 'c'.
    char fill = 'a';
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row's work is told apart from what an earlier row delivered.
        const QByteArray work = bytes(tool.floor, fill++);
        oneClick.answers[tool.generation] = work;
        oneClick.deductResult = row.outcome;
        oneClick.locked = row.locked;
        // All rows share one fixture, so each row counts its gallery entries from the size before
        // its own press.
        const qsizetype stored = oneClick.gallery.size();
        press();
        EXPECT_EQ(status(), row.status);
        EXPECT_EQ(tool.result(state()) == work, row.delivered);
        // Only delivered work from a tool with a gallery kind adds one entry.
        EXPECT_EQ(oneClick.gallery.size() - stored, row.delivered && tool.galleryKind ? 1 : 0);
        EXPECT_FALSE(tool.busy(state()));
    }
}

TEST_P(OneClickRunTest, PressWhileTheBalanceIsReadStartsNothing)
{
    const OneClickCase& tool = GetParam();
    oneClick.answers[tool.generation] = bytes(tool.floor);
    // getCredits is held, so the first press is still waiting on the balance when the second press
    // comes. After release, exactly one balance read, one generation and one charge must be
    // counted.
    oneClick.hold(QStringLiteral("getCredits"));
    press();
    press();
    // The tool must read as not busy while only the balance read is pending.
    EXPECT_FALSE(tool.busy(state()));
    oneClick.release(QStringLiteral("getCredits"));
    settle();
    EXPECT_EQ(oneClick.count(QStringLiteral("getCredits")), 1);
    EXPECT_EQ(oneClick.count(tool.generation), 1);
    EXPECT_EQ(oneClick.count(QStringLiteral("deduct")), 1);
}

TEST_P(OneClickRunTest, DashboardClosedDuringTheGeneration)
{
    const OneClickCase& tool = GetParam();
    oneClick.answers[tool.generation] = bytes(tool.floor);
    // Holding the generation keeps the run in flight while the dashboard is destroyed.
    oneClick.hold(tool.generation);
    press();
    ASSERT_TRUE(tool.busy(state()));
    // Deleting the window tears the dashboard down mid-run; clearing the pointer keeps anything
    // later from using the deleted window.
    delete window;
    window = nullptr;
    // Releasing the hold resumes the generation after its dashboard is gone.
    oneClick.release(tool.generation);
    settle();
    // The banner's next step changes its status and the food shot would be lost: neither is charged.
    // The others charge and store what they made, and show nothing.
    const bool charged =
        tool.type == QLatin1String("extract_clothing") || tool.type == QLatin1String("multi_angle");
    EXPECT_EQ(oneClick.count(QStringLiteral("deduct")), charged ? 1 : 0);
    EXPECT_EQ(oneClick.gallery.size(), charged ? 1 : 0);
}

// Each test takes its row's name, as in
// Tools/OneClickRunTest.DashboardClosedDuringTheGeneration/poseGrid.
INSTANTIATE_TEST_SUITE_P(Tools, OneClickRunTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<OneClickCase>& param) {
                             return param.param.name;
                         });

} // namespace
} // namespace velantis::test
