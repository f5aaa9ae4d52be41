/*
 * Classifies node bytes by a few leading signature bytes, with no decoding, and node types by
 * blueprint id. Callers check these before handing bytes to an image decoder.
 */
#include "core/workflow/wf_media_kind.h"

#include "core/workflow/wf_node.h"

namespace velantis {

namespace {

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> head)
{
    // Stops at the end of the data, so data shorter than the signature never matches and nothing
    // past its end is read.
    qsizetype at = 0;
    for (const unsigned char expected : head) {
        if (at >= bytes.size() || static_cast<unsigned char>(bytes[at]) != expected)
            return false;
        ++at;
    }
    return true;
}

} // namespace

bool WfMediaKind::isNonImageData(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return true;
    if (startsWith(bytes, {0x89, 0x50, 0x4E, 0x47}) || startsWith(bytes, {0xFF, 0xD8, 0xFF}) ||
        startsWith(bytes, {0x47, 0x49, 0x46}))
        return false;
    // Only the first two letters of "RIFF" and of its "WEBP" tag are looked at.
    if (bytes.size() >= 12 && bytes[0] == 0x52 && bytes[1] == 0x49 && bytes[8] == 0x57 && bytes[9] == 0x45)
        return false;
    // Data that none of the checks above recognised is non-image unless it starts with this last
    // signature.
    return !startsWith(bytes, {0x42, 0x4D});
}

bool WfMediaKind::isVideoData(const QByteArray& bytes)
{
    // Needs 12 bytes, though only bytes 4 to 7 are compared: the box type that follows the box's
    // 4-byte size.
    return bytes.size() >= 12 && bytes.mid(4, 4) == "ftyp";
}

bool WfMediaKind::isVideoType(const QString& blueprintId)
{
    return blueprintId == QLatin1String("gen_video") || blueprintId == QLatin1String("output_video");
}

bool WfMediaKind::isVideoNode(const WfNode& node)
{
    return isVideoType(node.blueprint.id);
}

bool WfMediaKind::storesResult(const QString& blueprintId)
{
    // Lists the generating and output types, image and video alike. The list is built once, on the
    // first call.
    static const QStringList storing{QStringLiteral("tryon"),       QStringLiteral("gen_image"),
                                     QStringLiteral("multi_angle"), QStringLiteral("output_image"),
                                     QStringLiteral("gen_video"),   QStringLiteral("output_video")};
    return storing.contains(blueprintId);
}

} // namespace velantis
