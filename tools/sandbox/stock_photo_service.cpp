/*
 * Serves a stock-photo search API and the pictures it links to, from a fixed catalogue of nine
 * garments drawn on demand. handle() accepts only GET and splits by path. search() checks the
 * Authorization header and the query, scores catalogue entries by shared keywords, pages them and
 * builds one photoRecord() per hit, with URLs pointing back at the sandbox origin. picture()
 * resolves such a URL to an entry and a rendition size, draws it with render() and drawGarment(),
 * and keeps the JPEG in rendered_ for later requests. search() and photoRecord() read sandbox, so
 * the service must be registered through addService() first.
 */
#include "tools/sandbox/stock_photo_service.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

#include "tools/sandbox/form_data.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {

namespace {

// Used when per_page is absent or empty; a larger request is clamped to kMaxPerPage rather than
// refused.
constexpr int kDefaultPerPage = 15;
constexpr int kMaxPerPage = 80;

// Anchored at both ends: "/stock-photos/2003/large2x.jpeg" gives 2003 and "large2x". Upper case,
// an extra segment or another extension fails to match and ends in 404.
const QRegularExpression kPicturePath(QStringLiteral("\\A/stock-photos/(\\d+)/([a-z0-9]+)\\.jpeg\\z"));

// The renditions a photo's `src` names, with their pixel sizes.
const QList<std::pair<QString, QSize>>& variants()
{
    // Built once. Each name is both a key in a record's src object and the file name picture()
    // matches, and each size is drawn from the same 800 x 1200 design.
    static const QList<std::pair<QString, QSize>> list{
        {"original", {800, 1200}},  {"large2x", {867, 1300}}, {"large", {433, 650}},
        {"medium", {233, 350}},     {"small", {87, 130}},     {"portrait", {800, 1200}},
        {"landscape", {1200, 627}}, {"tiny", {280, 200}},
    };
    return list;
}

// Every failure of this service uses this JSON shape, with the HTTP status repeated inside the
// body.
LocalHttpResponse searchError(int status, const QString& message)
{
    return LocalHttpResponse::json(status,
                                   QJsonDocument(QJsonObject{{"status", status}, {"error", message}}));
}

// The first point starts the path and each later one adds an edge; closeSubpath() joins the last
// back to the first, so callers list each corner once. An empty list gives an empty path.
QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    for (const QPointF& point : points) {
        if (path.elementCount() == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// Drawn above the dress and the coat: a 200-degree hook arc (Qt counts angles in sixteenths of a
// degree) and a triangle from the hook's foot at (400, 170) to the bar at y 250. It replaces the
// pen and brush, so callers set their own afterwards.
void hanger(QPainter& p)
{
    p.setPen(QPen(QColor(90, 90, 90), 8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(370, 110, 60, 60), 0, 200 * 16);
    p.drawLine(QPointF(400, 170), QPointF(250, 250));
    p.drawLine(QPointF(400, 170), QPointF(550, 250));
    p.drawLine(QPointF(250, 250), QPointF(550, 250));
}

// One garment in a 800 x 1200 design space.
void drawGarment(QPainter& p, const StockPhotoService::CatalogueEntry& entry)
{
    // The outline is the fill colour darkened to 140 %. Each kind below draws its own shapes; an
    // unknown kind draws nothing and leaves only the background.
    const QColor main = QColor::fromRgb(entry.color);
    const QColor dark = main.darker(140);
    p.setPen(QPen(dark, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(main);
    const QString& kind = entry.kind;
    if (kind == QLatin1String("dress")) {
        hanger(p);
        p.setPen(QPen(dark, 6));
        p.setBrush(main);
        p.drawPath(polygon({{300, 250}, {500, 250}, {480, 520}, {650, 1000}, {150, 1000}, {320, 520}}));
        p.drawLine(QPointF(320, 520), QPointF(480, 520));
    } else if (kind == QLatin1String("shirt") || kind == QLatin1String("tshirt")) {
        // Both shirt kinds share one outline. Only the sleeve-end height differs, 420 for the
        // short-sleeved tee and 760 for the long shirt, and the collar V is shallower on the tee.
        const bool tee = kind == QLatin1String("tshirt");
        const qreal sleeve = tee ? 420 : 760;
        p.drawPath(polygon({{300, 250},
                            {500, 250},
                            {680, 330},
                            {720, sleeve},
                            {600, sleeve + 20},
                            {580, 450},
                            {580, 950},
                            {220, 950},
                            {220, 450},
                            {200, sleeve + 20},
                            {80, sleeve},
                            {120, 330}}));
        p.setBrush(main.lighter(120));
        p.drawPath(polygon({{340, 250}, {460, 250}, {400, tee ? 310.0 : 360.0}}));
        if (!tee) {
            // Six buttons run down the front at y 420, 520, …, 920; the loop stops before 940.
            for (int y = 420; y < 940; y += 100)
                p.drawEllipse(QPointF(400, y), 10, 10);
        }
    } else if (kind == QLatin1String("jeans")) {
        p.drawPath(polygon(
            {{240, 200}, {560, 200}, {600, 1050}, {440, 1050}, {400, 450}, {360, 1050}, {200, 1050}}));
        p.drawLine(QPointF(240, 260), QPointF(560, 260));
    } else if (kind == QLatin1String("coat")) {
        hanger(p);
        p.setPen(QPen(dark, 6));
        p.setBrush(main);
        p.drawPath(polygon({{260, 250},
                            {540, 250},
                            {700, 340},
                            {740, 900},
                            {620, 910},
                            {600, 520},
                            {610, 1080},
                            {190, 1080},
                            {200, 520},
                            {180, 910},
                            {60, 900},
                            {100, 340}}));
        p.drawLine(QPointF(400, 330), QPointF(400, 1080));
        p.drawPath(polygon({{330, 250}, {400, 330}, {350, 480}}));
        p.drawPath(polygon({{470, 250}, {400, 330}, {450, 480}}));
    } else if (kind == QLatin1String("skirt")) {
        p.drawPath(polygon({{270, 300}, {530, 300}, {680, 950}, {120, 950}}));
        // Nine pleat lines for x = 180, 235, …, 620. Each top end is pulled toward the centre by a
        // factor of 0.45, so x 180 starts at 400 - 220 * 0.45 = 301.
        for (int x = 180; x <= 620; x += 55)
            p.drawLine(QPointF(400 + (x - 400) * 0.45, 360), QPointF(x, 940));
        p.setBrush(dark);
        p.drawRect(QRectF(270, 280, 260, 40));
    } else if (kind == QLatin1String("swimwear")) {
        p.drawPath(polygon({{220, 380}, {380, 380}, {300, 250}}));
        p.drawPath(polygon({{420, 380}, {580, 380}, {500, 250}}));
        p.drawLine(QPointF(300, 250), QPointF(330, 160));
        p.drawLine(QPointF(500, 250), QPointF(470, 160));
        p.drawLine(QPointF(380, 380), QPointF(420, 380));
        p.drawPath(polygon({{220, 650}, {580, 650}, {440, 820}, {360, 820}}));
    } else if (kind == QLatin1String("bag")) {
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(280, 180, 240, 260), 0, 180 * 16);
        p.setBrush(main);
        p.drawRoundedRect(QRectF(180, 300, 440, 380), 30, 30);
        p.setBrush(main.lighter(130));
        p.drawRect(QRectF(360, 400, 80, 50));
        p.setBrush(dark);
        p.drawPath(polygon({{150, 980}, {330, 980}, {330, 900}, {250, 880}, {150, 930}}));
        p.drawPath(polygon({{470, 980}, {650, 980}, {650, 930}, {550, 880}, {470, 900}}));
    } else if (kind == QLatin1String("ao_dai")) {
        // The white trousers are drawn first, so the tunic's split skirt drawn over them shows
        // them only between and below its panels.
        p.setBrush(QColor(250, 250, 250));
        p.drawPath(polygon(
            {{300, 700}, {500, 700}, {540, 1120}, {420, 1120}, {400, 760}, {380, 1120}, {260, 1120}}));
        p.setBrush(main);
        p.drawPath(polygon({{330, 200},
                            {470, 200},
                            {640, 300},
                            {690, 720},
                            {610, 730},
                            {560, 380},
                            {540, 620},
                            {520, 1060},
                            {420, 1060},
                            {400, 640},
                            {380, 1060},
                            {280, 1060},
                            {260, 620},
                            {240, 380},
                            {190, 730},
                            {110, 720},
                            {160, 300}}));
        p.setBrush(dark);
        p.drawRect(QRectF(360, 170, 80, 40));
    }
}

QByteArray render(const StockPhotoService::CatalogueEntry& entry, QSize size)
{
    // The background is the entry colour lightened to 175 %, the same value photoRecord() reports
    // as avg_color.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(entry.color).lighter(175));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A uniform scale fits the whole 800 x 1200 design inside the rendition and centres it on the
    // spare axis. For landscape 1200 x 627: scale = min(1.5, 0.5225) = 0.5225, the design becomes
    // 418 x 627, and it is shifted right by (1200 - 418) / 2 = 391.
    const qreal scale = std::min(size.width() / 800.0, size.height() / 1200.0);
    painter.translate((size.width() - 800 * scale) / 2, (size.height() - 1200 * scale) / 2);
    painter.scale(scale, scale);
    drawGarment(painter, entry);
    // The painter must end before the image is encoded, so every stroke is in it.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes JPEG at quality 85 into an in-memory buffer; these bytes are what picture() caches
    // and sends.
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

QStringList wordsOf(const QString& text)
{
    // Lowercases the text and splits it on runs of characters that are neither word characters nor
    // hyphens. So "T-Shirt, black!" gives "t-shirt" and "black", matching the keyword spellings.
    return text.toLower().split(QRegularExpression(QStringLiteral("[^\\w-]+")), Qt::SkipEmptyParts);
}

int boundedInt(const FormData& query, const QString& name, int fallback, int low, int high, bool* valid)
{
    // An absent or empty parameter gives the fallback and leaves *valid alone. A non-number or a
    // value below low clears *valid. A value above high is clamped, not refused: per_page=500
    // gives 80.
    if (!query.contains(name) || query.value(name).isEmpty())
        return fallback;
    bool ok = false;
    const int value = query.value(name).toInt(&ok);
    if (!ok || value < low)
        *valid = false;
    return std::min(value, high);
}

} // namespace

const QList<StockPhotoService::CatalogueEntry>& StockPhotoService::catalogue()
{
    // These generic words are added to every entry, so a query such as "fashion" finds all nine
    // photos.
    static const QStringList common{"clothing", "clothes", "fashion", "outfit",
                                    "garment",  "apparel", "style"};
    // Built once, on first use. The entries' addresses stay fixed for the program's life, which
    // search() relies on when it keeps pointers to them.
    static const QList<CatalogueEntry> entries = [] {
        QList<CatalogueEntry> list{
            {2001,
             "dress",
             "Red midi wrap dress on a hanger",
             {"dress", "red", "midi", "wrap", "women"},
             0xC62839},
            {2002,
             "shirt",
             "White linen button-up shirt",
             {"shirt", "blouse", "top", "white", "linen"},
             0xE8E4DA},
            {2003, "jeans", "Blue denim jeans", {"pants", "trousers", "jeans", "denim", "blue"}, 0x3B5B8C},
            {2004,
             "coat",
             "Beige trench coat on a hanger",
             {"jacket", "coat", "outerwear", "trench", "beige"},
             0xC8A878},
            {2005, "skirt", "Pleated pink midi skirt", {"skirt", "pleated", "pink", "women"}, 0xE48AA8},
            {2006,
             "swimwear",
             "Yellow two-piece swimwear",
             {"swimwear", "bikini", "swimsuit", "yellow", "beach"},
             0xF2C230},
            {2007,
             "bag",
             "Brown leather handbag with matching shoes",
             {"handbag", "bag", "shoes", "accessories", "leather", "brown"},
             0x8A5634},
            {2008,
             "ao_dai",
             "Lavender silk ao dai",
             {"ao", "dai", "aodai", "traditional", "vietnamese", "silk"},
             0xA68BD0},
            {2009,
             "tshirt",
             "Black cotton t-shirt",
             {"t-shirt", "tshirt", "tee", "shirt", "top", "black", "cotton"},
             0x2A2A2E},
        };
        for (CatalogueEntry& entry : list)
            entry.keywords += common;
        return list;
    }();
    return entries;
}

bool StockPhotoService::matches(const LocalHttpRequest& request) const
{
    // Search needs the exact path, pictures only the prefix. A picture path that the pattern
    // rejects is still claimed here and answered 404 by picture().
    return request.path == QLatin1String("/v1/search") ||
           request.path.startsWith(QLatin1String("/stock-photos/"));
}

QCoro::Task<LocalHttpResponse> StockPhotoService::handle(LocalHttpRequest request)
{
    // Any method but GET gets 405 on both paths, before the path is looked at.
    if (request.method != "GET")
        co_return searchError(405, QStringLiteral("Method not allowed"));
    if (request.path == QLatin1String("/v1/search"))
        co_return search(request);
    co_return picture(request);
}

LocalHttpResponse StockPhotoService::search(const LocalHttpRequest& request) const
{
    // Any non-blank Authorization value is accepted; its content is not checked. The checks run in
    // order, so a missing header gives 401 even when the query is missing too.
    if (request.header("Authorization").trimmed().isEmpty())
        return searchError(401, QStringLiteral("Unauthorized"));
    const FormData query(request.url.query(QUrl::FullyEncoded).toUtf8());
    const QString text = query.value(QStringLiteral("query")).trimmed();
    if (text.isEmpty())
        return searchError(400, QStringLiteral("query is required"));
    // Both parameters share valid, so one bad value in either gives the single 400 below.
    bool valid = true;
    const int page = boundedInt(query, QStringLiteral("page"), 1, 1, 100000, &valid);
    const int perPage =
        boundedInt(query, QStringLiteral("per_page"), kDefaultPerPage, 1, kMaxPerPage, &valid);
    if (!valid)
        return searchError(400, QStringLiteral("page and per_page must be positive integers"));
    const QString orientation = query.value(QStringLiteral("orientation"));

    // Photos sharing more words with the query come first; the catalogue order breaks ties.
    QList<std::pair<int, const CatalogueEntry*>> scored;
    const QStringList words = wordsOf(text);
    // Every rendition listed in photoRecord() comes from a portrait catalogue, so only no
    // orientation or "portrait" yields hits. Any other value gives empty photos and total_results
    // 0.
    if (orientation.isEmpty() || orientation == QLatin1String("portrait")) {
        for (const CatalogueEntry& entry : catalogue()) {
            // The score is the number of query words found in an entry's keywords, counting a
            // repeated word each time. "white shirt" gives 2002 a score of 2 and 2009 a score of
            // 1; entries scoring 0 are left out.
            const auto score = std::count_if(words.begin(), words.end(), [&entry](const QString& word) {
                return entry.keywords.contains(word);
            });
            if (score > 0)
                scored.append({int(score), &entry});
        }
    }
    // A stable sort on score, highest first, keeps catalogue order among equal scores, so the same
    // query always lists photos in the same order.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<const CatalogueEntry*> found;
    for (const auto& [score, entry] : scored)
        found.append(entry);

    QJsonArray photos;
    // The page starts at a zero-based index: page 3 with per_page 4 starts at 8, and with 9 hits
    // it shows only the ninth. A page past the end gives an empty photos array, not an error.
    const qsizetype first = qsizetype(page - 1) * perPage;
    for (qsizetype i = first; i < found.size() && i < first + perPage; ++i)
        photos.append(photoRecord(*found.at(i)));
    QJsonObject answer{
        {"page", page},
        {"per_page", perPage},
        {"photos", photos},
        {"total_results", found.size()},
    };
    // Each link repeats per_page, the query and any orientation, percent-encoded, so the
    // neighbouring page keeps the same search.
    const auto pageAddress = [&](int number) {
        QString address = sandbox->origin() + QStringLiteral("/v1/search/?page=%1&per_page=%2&query=%3")
                                                  .arg(number)
                                                  .arg(perPage)
                                                  .arg(QString::fromLatin1(QUrl::toPercentEncoding(text)));
        if (!orientation.isEmpty())
            address +=
                QStringLiteral("&orientation=") + QString::fromLatin1(QUrl::toPercentEncoding(orientation));
        return address;
    };
    // next_page appears only when hits remain after this page. With 9 hits and per_page 4, pages 1
    // and 2 get it, but page 3 does not (8 + 4 >= 9). prev_page appears on every page after the
    // first.
    if (first + perPage < found.size())
        answer.insert("next_page", pageAddress(page + 1));
    if (page > 1)
        answer.insert("prev_page", pageAddress(page - 1));
    return LocalHttpResponse::json(200, QJsonDocument(answer));
}

QJsonObject StockPhotoService::photoRecord(const CatalogueEntry& entry) const
{
    // Each rendition in variants() gets a URL of the form origin/stock-photos/<id>/<name>.jpeg,
    // which kPicturePath parses back in picture().
    const QString base = sandbox->origin() + QStringLiteral("/stock-photos/%1/").arg(entry.id);
    QJsonObject src;
    for (const auto& [variant, size] : variants())
        src.insert(variant, base + variant + QStringLiteral(".jpeg"));
    return {
        {"id", entry.id},
        {"width", kOriginalWidth},
        {"height", kOriginalHeight},
        {"url", sandbox->origin() + QStringLiteral("/stock-photos/%1/").arg(entry.id)},
        {"photographer", "Velantis Sandbox"},
        {"photographer_url", sandbox->origin() + QStringLiteral("/stock-photos/")},
        {"photographer_id", 1},
        {"avg_color", QColor::fromRgb(entry.color).lighter(175).name().toUpper()},
        {"src", src},
        {"liked", false},
        {"alt", entry.alt},
    };
}

LocalHttpResponse StockPhotoService::picture(const LocalHttpRequest& request)
{
    const QRegularExpressionMatch match = kPicturePath.match(request.path);
    if (!match.hasMatch())
        return searchError(404, QStringLiteral("Not found"));
    // toInt() yields 0 for a digit string too large for int. No catalogue entry has id 0, so such
    // a path also ends in 404.
    const int id = match.captured(1).toInt();
    const QString variant = match.captured(2);
    const auto entry = std::find_if(catalogue().begin(), catalogue().end(),
                                    [id](const CatalogueEntry& candidate) { return candidate.id == id; });
    const auto size = std::find_if(variants().begin(), variants().end(),
                                   [&variant](const auto& candidate) { return candidate.first == variant; });
    if (entry == catalogue().end() || size == variants().end())
        return searchError(404, QStringLiteral("Not found"));
    // The cache key pairs a photo with a rendition, e.g. "2001/small". Each pair is drawn once and
    // its bytes reused; rendered_ only grows, up to nine entries times eight renditions.
    const QString key = QString::number(id) + u'/' + variant;
    if (!rendered_.contains(key))
        rendered_.insert(key, render(*entry, size->second));
    return LocalHttpResponse::text(200, rendered_.value(key), "image/jpeg");
}

} // namespace velantis::sandbox
