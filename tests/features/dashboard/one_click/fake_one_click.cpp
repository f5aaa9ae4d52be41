/*
 * Implements the recording fake of the one-click image services. services() returns an
 * OneClickServices whose callbacks capture this object and log each call in `calls`, some with
 * their arguments folded into the entry. Each asynchronous call passes through gate(), which parks
 * it on an AsyncResult while its name is held, until release() or the destructor resolves it.
 * Generations go through answer(), which records the call, waits, then throws the message stored
 * in `failures` or returns the bytes stored in `answers`. Charges use their own coroutines, which
 * share the "deduct" gate and return deductResult. The inputs of the latest generation are kept in
 * lastImages and lastNote.
 */
#include "features/dashboard/one_click/fake_one_click.h"

#include "platform/app_exception.h"

namespace velantis::test {

FakeOneClick::~FakeOneClick()
{
    // Resolving every parked gate on destruction lets each waiting coroutine finish instead of
    // staying suspended.
    for (const QList<AsyncResult<bool>>& results : std::as_const(waiting_))
        for (const AsyncResult<bool>& result : results)
            result.resolve(true);
}

void FakeOneClick::release(const QString& name)
{
    held_.remove(name);
    // take() empties the entry before any call resumes, so the loop walks a list that nothing else
    // changes.
    const QList<AsyncResult<bool>> results = waiting_.take(name);
    for (const AsyncResult<bool>& result : results)
        result.resolve(true);
}

// Counts by prefix, so "deduct" counts every deduct(type,model,uid) entry whatever its arguments,
// and also any deductForPtsAi entry, since that starts with the same word.
int FakeOneClick::count(const QString& prefix) const
{
    int n = 0;
    for (const QString& call : calls)
        n += call.startsWith(prefix) ? 1 : 0;
    return n;
}

// gate() neither records nor throws; callers do both, which lets the recorded entry differ from
// the held name.
QCoro::Task<void> FakeOneClick::gate(QString name)
{
    if (held_.contains(name)) {
        AsyncResult<bool> result;
        waiting_[name].append(result);
        co_await result;
    }
}

QCoro::Task<std::optional<QByteArray>> FakeOneClick::answer(QString name, QString recorded)
{
    // The entry is recorded before the hold, while the gate, the failure and the answer use the
    // plain name: "enhanceFoodImage(style)" is logged, but "enhanceFoodImage" is held, failed and
    // answered.
    calls.append(recorded);
    co_await gate(name);
    // When a name is in both `failures` and `answers`, the failure wins.
    if (failures.contains(name))
        throw AppException(failures.value(name));
    // value() on a missing name gives an empty optional, so an unset generation answers nothing
    // rather than throwing.
    co_return answers.value(name);
}

OneClickServices FakeOneClick::services()
{
    OneClickServices services;
    services.getCredits = [this]() -> QCoro::Task<int> {
        // self is a parameter, so it survives in the coroutine frame after the outer closure is
        // gone.
        return [](FakeOneClick* self) -> QCoro::Task<int> {
            self->calls.append(QStringLiteral("getCredits"));
            co_await self->gate(QStringLiteral("getCredits"));
            if (self->failures.contains(QStringLiteral("getCredits")))
                throw AppException(self->failures.value(QStringLiteral("getCredits")));
            co_return self->credits;
        }(this);
    };
    // An unknown type is priced at 0, the default that QMap::value gives.
    services.price = [this](const QString& type) { return prices.value(type); };
    services.deduct = [this](QString type, QString name, QString user) -> QCoro::Task<ChargeOutcome> {
        // The recorded text is built before the coroutine starts; deduct("banner",
        // "nano-banana-pro", "user-1") logs "deduct(banner,nano-banana-pro,user-1)". The wait uses
        // the plain "deduct" gate, and no failure is looked up.
        return [](FakeOneClick* self, QString recorded) -> QCoro::Task<ChargeOutcome> {
            self->calls.append(recorded);
            co_await self->gate(QStringLiteral("deduct"));
            // deductResult is read after the gate, so a held charge answers whatever outcome is
            // set when it is released.
            co_return self->deductResult;
        }(this, QStringLiteral("deduct(%1,%2,%3)").arg(type, name, user));
    };
    services.isLocked = [this] { return locked; };
    services.uid = [this] { return uid; };
    services.imageModel = [this] { return model; };
    services.extractClothingOnly = [this](QByteArray image, QString) {
        // lastImages is replaced, not appended to, so it holds only the images of the most recent
        // generation.
        lastImages = {image};
        return answer(QStringLiteral("extractClothingOnly"), QStringLiteral("extractClothingOnly"));
    };
    services.generateBanner = [this](QByteArray character, OneClickServices::Image garment,
                                     OneClickServices::Image logo, QString, QString, QString note, QString,
                                     QString) {
        // An absent garment or logo is stored as an empty byte array, so the list always keeps
        // three positions: character, garment, logo.
        lastImages = {character, garment.value_or(QByteArray()), logo.value_or(QByteArray())};
        lastNote = note;
        return answer(QStringLiteral("generateBanner"), QStringLiteral("generateBanner"));
    };
    services.refineBannerFace = [this](QString, QByteArray, QByteArray) {
        return answer(QStringLiteral("refineBannerFace"), QStringLiteral("refineBannerFace"));
    };
    services.enhanceFoodImage = [this](QString style, QByteArray photo) {
        lastImages = {photo};
        return answer(QStringLiteral("enhanceFoodImage"), QStringLiteral("enhanceFoodImage(%1)").arg(style));
    };
    services.generateMultiAngleGrid = [this](QByteArray face, QByteArray clothing) {
        lastImages = {face, clothing};
        return answer(QStringLiteral("generateMultiAngleGrid"), QStringLiteral("generateMultiAngleGrid"));
    };
    services.generateExpressionSheet = [this](QByteArray face) {
        lastImages = {face};
        return answer(QStringLiteral("generateExpressionSheet"), QStringLiteral("generateExpressionSheet"));
    };
    services.generatePhotoboxStrip = [this](QByteArray face, OneClickServices::Image clothing, int style) {
        lastImages = {face, clothing.value_or(QByteArray())};
        return answer(QStringLiteral("generatePhotoboxStrip"),
                      QStringLiteral("generatePhotoboxStrip(%1)").arg(style));
    };
    services.processPtsAi = [this](OneClickServices::Image photo, QString tool, QString instruction) {
        lastImages = {photo.value_or(QByteArray())};
        lastNote = instruction;
        return answer(QStringLiteral("processPtsAi"), QStringLiteral("processPtsAi(%1)").arg(tool));
    };
    // Photo-workspace prices use a "pts_" prefix; tool "x" reads prices["pts_x"], and a missing
    // entry prices at 0.
    services.ptsPrice = [this](const QString& tool) { return prices.value(QStringLiteral("pts_") + tool); };
    services.deductForPtsAi = [this](QString tool, QString name, QString user) -> QCoro::Task<ChargeOutcome> {
        return [](FakeOneClick* self, QString recorded) -> QCoro::Task<ChargeOutcome> {
            self->calls.append(recorded);
            // This charge shares the "deduct" gate and deductResult with ordinary charges, so
            // holding "deduct" holds both.
            co_await self->gate(QStringLiteral("deduct"));
            co_return self->deductResult;
        }(this, QStringLiteral("deductForPtsAi(%1,%2,%3)").arg(tool, name, user));
    };
    services.saveToGallery = [this](QByteArray, QString kind) -> QCoro::Task<QString> {
        return [](FakeOneClick* self, QString name) -> QCoro::Task<QString> {
            // The entry in `calls` is made before the gate, but the gallery grows only after the
            // hold and the failure check pass, so a failed save is logged yet stores nothing.
            self->calls.append(QStringLiteral("saveToGallery(%1)").arg(name));
            co_await self->gate(QStringLiteral("saveToGallery"));
            if (self->failures.contains(QStringLiteral("saveToGallery")))
                throw AppException(self->failures.value(QStringLiteral("saveToGallery")));
            self->gallery.append(name);
            co_return name;
        }(this, kind);
    };
    // writeFile is taken from OneClickServices::product() rather than faked.
    services.writeFile = OneClickServices::product().writeFile;
    return services;
}

} // namespace velantis::test
