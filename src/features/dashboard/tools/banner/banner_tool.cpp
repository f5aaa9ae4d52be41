/*
 * Carries out the banner tool's actions. Static tables of styles, poses and sizes feed the form,
 * and each pick or choice writes the tool's public fields inside update(). generateBanner hands
 * OneClickRun::run a plan whose generate step, makeBanner, can cut the garment out before asking
 * the services for a banner, and whose refine step asks for the model's face to be refined. Both
 * steps write numbered step text into bannerStatus, and the step count depends on whether a
 * clothing picture was picked. Picks and choices are dropped while isBannerGenerating is set;
 * removeLogo and saveBanner have no such check.
 */
#include "features/dashboard/tools/banner/banner_tool.h"

#include <QPointer>
#include <QStringList>

#include "features/dashboard/tools/one_click_run.h"

namespace velantis {

// The services bundle is moved into the tool's own member; the base class gets only the parent.
BannerTool::BannerTool(OneClickServices services, QObject* parent)
    : DashboardTool(parent), services_(std::move(services))
{
}

const QList<BannerTool::Style>& BannerTool::styles()
{
    // The table is built on the first call and shared by every later call. Its first entry,
    // "sale", is also the default bannerStyleId and the fallback used by styleDescription.
    static const QList<Style> table{
        {QStringLiteral("sale"), QStringLiteral("Flash Sale"),
         QStringLiteral("Màu đỏ/vàng/cam rực, chữ SALE cỡ lớn trung tâm, sản phẩm bao quanh, thu hút ngay "
                        "trong 2 giây")},
        {QStringLiteral("lifestyle"), QStringLiteral("Lifestyle"),
         QStringLiteral("Người mẫu trong cảnh đời thường (quán cà phê, phố, công viên), ánh sáng tự nhiên, "
                        "biểu cảm thoải mái gần gũi")},
        {QStringLiteral("product"), QStringLiteral("Sản phẩm"),
         QStringLiteral("Trang phục đặt trung tâm, background đơn giản hoặc màu trơn, làm nổi bật chi tiết "
                        "thiết kế và chất liệu")},
        {QStringLiteral("combo"), QStringLiteral("Combo ưu đãi"),
         QStringLiteral("Nhiều món thời trang trong cùng bố cục, kèm \"mua 2 giảm 10%\", kích thích mua "
                        "nhiều")},
        {QStringLiteral("genz"), QStringLiteral("Gen Z"),
         QStringLiteral("Màu neon, background graffiti, người mẫu tạo dáng năng động cá tính, phù hợp "
                        "streetwear giới trẻ")},
        {QStringLiteral("eco"), QStringLiteral("Eco thiên nhiên"),
         QStringLiteral("Tone xanh lá và nâu đất, bối cảnh rừng/công viên, cảm giác nhẹ nhàng bền vững")},
        {QStringLiteral("studio"), QStringLiteral("Studio"),
         QStringLiteral("Ánh sáng studio chuyên nghiệp, background tối giản, người mẫu tư thế thời trang "
                        "chuẩn hãng lớn")},
        {QStringLiteral("lookbook"), QStringLiteral("Lookbook"),
         QStringLiteral("Bố cục nhiều khung ảnh giới thiệu bộ sưu tập mới, mỗi khung một outfit khác nhau "
                        "đa dạng")},
        {QStringLiteral("typography"), QStringLiteral("Chữ lọn"),
         QStringLiteral("Font chữ khổng lồ nổi bật, dễ đọc kể cả khi lướt nhanh, thông điệp rõ ràng mạnh "
                        "mẽ")},
        {QStringLiteral("luxury"), QStringLiteral("Sang trọng"),
         QStringLiteral("Nền tối đen/navy, màu vàng/bạc, người mẫu thanh lịch, bố cục tối giản tinh tế, "
                        "dòng cao cấp")},
        {QStringLiteral("glassmorphism"), QStringLiteral("Glass 2026"),
         QStringLiteral("Nền gradient tím-hồng/xanh, panel khì mờ trong suốt, lóng lánh &#8203;liquid "
                        "glass, hiệu ứng blur, sạch đẹp tương lai")},
        {QStringLiteral("brutalism"), QStringLiteral("Neo Brutalism"),
         QStringLiteral("Nền trắng/vàng, viền đen dày thô, chữ khổng lồ off-grid, khối màu phẳng, phong "
                        "cách \"anti-design\" dũng cảm")},
        {QStringLiteral("glitchy"), QStringLiteral("Glitchy Glam"),
         QStringLiteral("Glitch RGB split, scan lines, noise texture, các pixilated đứt gãy, neon color "
                        "bleed, mạnh mẽ avant-garde")},
        {QStringLiteral("aurora"), QStringLiteral("Aurora"),
         QStringLiteral("Gradient pastel iridescent cực mượt như cực quang — lavender, mint, đào, xanh trời "
                        "— đang viral TikTok/Instagram 2025")},
        {QStringLiteral("bubble3d"), QStringLiteral("3D Bubble"),
         QStringLiteral("Chữ phồng 3D gummy/balloon phồng ra, màu candy tươi sáng, trang trí 3D nổi — viral "
                        "Instagram Gen Alpha 2025")},
        {QStringLiteral("cinematic"), QStringLiteral("Cinematic"),
         QStringLiteral("Tone màu phim điện ảnh teal-orange, grain phim, ánh sáng Rembrandt — đẳng cấp như "
                        "campaign Dior, Chanel")},
        {QStringLiteral("maximalism"), QStringLiteral("Maximalism"),
         QStringLiteral("Layering đậm đặc: pattern táo bạo, màu sắc bùng nổ, nhiều elements chồng chéo — "
                        "dopamine dressing Gen Alpha")},
        {QStringLiteral("quiet_luxury"), QStringLiteral("Quiet Luxury"),
         QStringLiteral("Tối giản cao cấp: tone trung tính, không logo lớn, khoảng trắng rộng, typography "
                        "mỏng — cảm giác Loro Piana, The Row")},
    };
    return table;
}

const QList<BannerTool::Pose>& BannerTool::poses()
{
    // The first pose has an empty prompt, which note() drops, so choosing it adds no pose line to
    // the note.
    static const QList<Pose> table{
        {QString(), QStringLiteral("Tự động")},
        {QStringLiteral("standing straight, arms naturally at sides, full body front-facing"),
         QStringLiteral("Đứng thẳng")},
        {QStringLiteral("hands in pockets, confident casual stance, slight smile"),
         QStringLiteral("Tay túi")},
        {QStringLiteral("arms crossed confidently over chest, strong posture"), QStringLiteral("Khoanh tay")},
        {QStringLiteral("one hand lightly touching collar, stylish pose"), QStringLiteral("Tay cổ áo")},
        {QStringLiteral("three-quarter angle 45 degrees, looking slightly sideways"),
         QStringLiteral("Nghiêng 3/4")},
        {QStringLiteral("sitting casually on invisible surface, relaxed and confident"),
         QStringLiteral("Ngồi ung dung")},
        {QStringLiteral("side profile 90 degrees, chin slightly up, elegant"),
         QStringLiteral("Nghiêng ngang")},
        {QStringLiteral("one hand on hip, other arm relaxed, fashion model pose"),
         QStringLiteral("Tay chống hông")},
        {QStringLiteral("walking forward naturally, confident stride, full body"), QStringLiteral("Đang đi")},
        {QStringLiteral("leaning slightly forward towards camera, engaging expression"),
         QStringLiteral("Lean in")},
    };
    return table;
}

const QList<BannerTool::Size>& BannerTool::sizes()
{
    // The keys are aspect ratios that reach the services unchanged as bannerSize; "1:1" is the
    // field's default.
    static const QList<Size> table{
        {QStringLiteral("1:1"), QStringLiteral("Feed")},
        {QStringLiteral("9:16"), QStringLiteral("Story")},
        {QStringLiteral("16:9"), QStringLiteral("Banner")},
    };
    return table;
}

QString BannerTool::styleDescription(const QString& id)
{
    // A linear search over the table. An unknown id such as "nope" finds nothing and falls through
    // to the description of "sale".
    for (const Style& style : styles())
        if (style.id == id)
            return style.description;
    // first() needs a non-empty list, and the static table always holds entries.
    return styles().first().description;
}

QString BannerTool::note(const QString& pose, const QString& description)
{
    // Worked example: pose "P" with description "D" gives "MODEL POSE: P | D". The automatic pose
    // with "D" gives just "D", and both empty give "".
    QStringList parts;
    if (!pose.isEmpty())
        parts.append(QStringLiteral("MODEL POSE: ") + pose);
    if (!description.isEmpty())
        parts.append(description);
    return parts.join(QStringLiteral(" | "));
}

// The three pick methods share this coroutine through a pointer to member, so it writes whichever
// image field it is given.
QCoro::Task<void> BannerTool::pick(std::optional<QByteArray> BannerTool::*field)
{
    // A pick that starts while a run is busy returns at once, without opening the dialog.
    if (isBannerGenerating)
        co_return;
    // The tool can be destroyed while the dialog is open. The QPointer then turns null, and the
    // check after the await stops any member access.
    const QPointer<BannerTool> self(this);
    std::optional<QByteArray> bytes = co_await OneClickRun::pickImage(services_);
    // A cancelled dialog gives no bytes and leaves every field as it was.
    if (!self || !bytes)
        co_return;
    // A new picture makes the earlier result and status stale, so both are cleared in the same
    // update as the write.
    update([&] {
        this->*field = std::move(bytes);
        bannerResult.reset();
        bannerStatus.clear();
    });
}

QCoro::Task<void> BannerTool::pickBannerModel()
{
    return pick(&BannerTool::bannerModelImage);
}

QCoro::Task<void> BannerTool::pickBannerClothing()
{
    return pick(&BannerTool::bannerClothingImage);
}

QCoro::Task<void> BannerTool::pickBannerLogo()
{
    return pick(&BannerTool::bannerLogoImage);
}

void BannerTool::removeLogo()
{
    // Unlike pick, this has no busy check and keeps the result and status.
    update([this] { bannerLogoImage.reset(); });
}

void BannerTool::chooseStyle(const QString& id)
{
    // A choice made during a run is dropped, so the style, size and pose that makeBanner reads
    // after its awaits stay as they were when the run began.
    if (!isBannerGenerating)
        update([&] { bannerStyleId = id; });
}

void BannerTool::chooseSize(const QString& key)
{
    if (!isBannerGenerating)
        update([&] { bannerSize = key; });
}

void BannerTool::choosePose(const QString& prompt)
{
    if (!isBannerGenerating)
        update([&] { bannerPose = prompt; });
}

QCoro::Task<std::optional<QByteArray>> BannerTool::makeBanner(QString shopName)
{
    const QPointer<BannerTool> self(this);
    // The model picture is copied before any await. The dereference relies on generateBanner
    // having checked that bannerModelImage is set.
    const QByteArray character = *bannerModelImage;
    std::optional<QByteArray> garment = bannerClothingImage;
    // With a clothing picture the run has three steps (cut-out, banner, face); without one it has
    // two. refine tests the same field to number its own step.
    if (garment) {
        update([this] { bannerStatus = QStringLiteral("Bước 1/3: Đang tách trang phục..."); });
        std::optional<QByteArray> cutOut =
            co_await services_.extractClothingOnly(*garment, QStringLiteral("image/jpeg"));
        // If the tool is gone after the cut-out, throwing Gone ends the step before any member is
        // touched.
        if (!self)
            throw OneClickRun::Gone{};
        // The cut-out replaces the picked garment only when it is more than kCutOutFloor bytes. An
        // empty answer, or one of 2500 bytes, keeps the original photo.
        if (cutOut && cutOut->size() > kCutOutFloor)
            garment = std::move(cutOut);
        update([this] { bannerStatus = QStringLiteral("Bước 2/3: Đang tạo banner..."); });
    } else {
        update([this] { bannerStatus = QStringLiteral("Bước 1/2: Đang tạo banner..."); });
    }
    // These texts are read after the cut-out await, so they reflect the fields at that point,
    // trimmed of outer whitespace.
    const QString promotion = promoController.trimmed();
    const QString joinedNote = note(bannerPose, bannerNoteController.trimmed());
    // The answer is returned unchecked here. generateBanner's plan sets floor to kBannerFloor and
    // also gives its message.
    co_return co_await services_.generateBanner(character, garment, bannerLogoImage, shopName, promotion,
                                                joinedNote, bannerStyleId, bannerSize);
}

// The plan's refine step. It asks the services to refine the face against the model picture and
// keeps the original banner unless the answer exceeds kBannerFloor. A 4000-byte answer returns the
// unrefined banner; a 6000-byte answer replaces it.
QCoro::Task<QByteArray> BannerTool::refine(QByteArray banner)
{
    // The step label must match makeBanner's count, so it uses the same clothing test to pick
    // "3/3" or "2/2".
    const QString step = bannerClothingImage ? QStringLiteral("Bước 3/3") : QStringLiteral("Bước 2/2");
    update([&] { bannerStatus = step + QStringLiteral(": Đang ghép mặt mẫu..."); });
    std::optional<QByteArray> refined =
        co_await services_.refineBannerFace(bannerSize, banner, *bannerModelImage);
    co_return refined && refined->size() > kBannerFloor ? std::move(*refined) : banner;
}

QCoro::Task<void> BannerTool::generateBanner()
{
    // makeBanner and refine both dereference bannerModelImage, so a run without a model picture
    // only sets a prompt in the status.
    if (!bannerModelImage) {
        update([this] { bannerStatus = QStringLiteral("Chọn ảnh nhân vật!"); });
        co_return;
    }
    // The shop name is trimmed and captured by value at tap time, so later edits to the field do
    // not change this run.
    const QString shopName = shopNameController.trimmed();
    OneClickRun::Plan plan;
    plan.type = QStringLiteral("banner");
    plan.startStatus = QStringLiteral("Đang tạo banner...");
    // Both step lambdas capture this. makeBanner checks a QPointer after its await, and refine has
    // no such check.
    plan.generate = [this, shopName] { return makeBanner(shopName); };
    plan.floor = kBannerFloor;
    plan.floorMessage = QStringLiteral("Kết quả rỗng");
    plan.refine = [this](QByteArray banner) { return refine(std::move(banner)); };
    plan.galleryKind = QStringLiteral("banner");
    plan.doneMessage = QStringLiteral("Banner đã tạo xong! Đã lưu vào Thư Viện.");
    // The run gets the tool's busy flag, status, result and the private readingBalance_ flag to
    // work on.
    const OneClickRun::Fields fields{isBannerGenerating, bannerStatus, bannerResult, readingBalance_};
    co_await OneClickRun::run(this, fields, services_, std::move(plan));
}

QCoro::Task<void> BannerTool::saveBanner()
{
    // Saving does nothing before a result exists.
    if (!bannerResult)
        co_return;
    // The only extension offered is jpg.
    const QStringList extensions{QStringLiteral("jpg")};
    co_await OneClickRun::saveCopy(services_, *bannerResult, QStringLiteral("Lưu banner"),
                                   QStringLiteral("banner"), extensions);
}

} // namespace velantis
