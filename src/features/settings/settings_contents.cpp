/*
 * Holds the fixed Vietnamese texts of the settings screen's help, support, terms and privacy pages
 * as lists of ContentSection title and body pairs. Bodies mark line breaks with '\n' and bullets
 * with "• ". Support and privacy splice in the support e-mail and a grouped phone number read from
 * SupportContacts. Each call builds a fresh list.
 */
#include "features/settings/settings_contents.h"

#include "core/account/support_contacts.h"

namespace velantis {
namespace {

// The constant's bytes are read as Latin-1, so only characters in that range come through
// unchanged.
QString supportEmail()
{
    return QString::fromLatin1(SupportContacts::supportEmail);
}

} // namespace

// Splits the support number into blocks of four, three and the rest, e.g. a ten-character
// "0123456789" gives "0123 456 789".
QString SettingsContents::groupedPhone()
{
    const QString phone = QString::fromLatin1(SupportContacts::supportPhone);
    // mid past the end yields an empty piece, so a number of seven characters or fewer still gets
    // both spaces, e.g. "0123456" gives "0123 456 " with a trailing space.
    return phone.left(4) + QLatin1Char(' ') + phone.mid(4, 3) + QLatin1Char(' ') + phone.mid(7);
}

// Five sections whose numbers are part of the titles, so adding or reordering a section means
// renumbering the others by hand.
QList<ContentSection> SettingsContents::help()
{
    // Each pair is the section title followed by its body text.
    return {
        {QStringLiteral("1. Tạo Video Thời Trang"),
         QStringLiteral("• Vào tab \"Tạo Video\" ở menu bên trái.\n"
                        "• Nhấn vào ô vuông (hoặc kéo thả) để chọn ảnh quần áo từ máy tính — hỗ trợ JPG, "
                        "PNG, tối đa 10MB.\n"
                        "• Hoặc vào \"Thư Viện Ảnh\" để tìm ảnh quần áo từ kho ảnh thời trang.")},
        {QStringLiteral("2. Tùy Chỉnh Video"),
         QStringLiteral("• Background: chọn bối cảnh xuất hiện trong video (Phòng Khách, Studio...).\n"
                        "• Người mẫu: chọn người mẫu sẽ mặc trang phục.\n"
                        "• Kiểu dáng: chọn tối đa 3 kiểu dáng (đi bộ, đứng, xoay...).\n"
                        "• Âm thanh: bật để video có nhạc nền tự động.\n"
                        "• Hội thoại: bật để người mẫu nói một câu về trang phục.\n"
                        "• Chất lượng: HD (720p) hoặc Full HD (1080p).\n"
                        "• Số lượng: tạo 1–4 video cùng lúc.")},
        {QStringLiteral("3. Chờ AI Xử Lý"),
         QStringLiteral("• Nhấn nút vàng \"Tạo Video Thời Trang\" để bắt đầu.\n"
                        "• AI sẽ phân tích trang phục → ghép người mẫu → tạo video. Quá trình mất khoảng "
                        "2–5 phút.\n"
                        "• Đừng đóng app trong lúc chờ.")},
        {QStringLiteral("4. Xem & Lưu Video"),
         QStringLiteral("• Sau khi xong, video tự mở ở màn hình xem.\n"
                        "• Nhấn \"Tải Xuống\" để lưu video vào máy tính.\n"
                        "• Vào tab \"Video Đã Tạo\" để xem lại toàn bộ lịch sử.")},
        {QStringLiteral("5. Cài Đặt Mặc Định"),
         QStringLiteral("• Vào \"Cài Đặt\" → \"Cài Đặt Video Mặc Định\" để thiết lập sẵn người mẫu, "
                        "background, resolution ưa thích.\n"
                        "• Mỗi lần mở app sẽ tự áp dụng cài đặt này.")},
    };
}

// Support details: the e-mail section puts the address first and then a blank line before the
// hours; the phone section is only the grouped number.
QList<ContentSection> SettingsContents::support()
{
    // Read once per call and reused across the sections that mention it.
    const QString email = supportEmail();
    const QString phone = groupedPhone();
    return {
        {QStringLiteral("Email hỗ trợ"),
         email +
             QStringLiteral("\n"
                            "\n"
                            "Chúng tôi sẽ phản hồi trong vòng 24 giờ làm việc (thứ 2 – thứ 6, 8:00–17:00).")},
        {QStringLiteral("Số điện thoại"), phone},
        {QStringLiteral("Phản hồi & góp ý"),
         QStringLiteral("Mọi phản hồi về tính năng, lỗi hoặc góp ý cải thiện, vui lòng liên hệ qua email "
                        "hoặc số điện thoại trên với tiêu đề:\n"
                        "[Velantis] Nội dung phản hồi")},
        {QStringLiteral("Thông tin ứng dụng"), QStringLiteral("Tên: Velantis\n"
                                                              "Phiên bản: v2.0.0\n"
                                                              "Nhà phát triển: Norvik Team\n"
                                                              "Ngày cập nhật: 19/03/2026")},
    };
}

// No contact details appear in these sections; they are plain constants, numbered within their
// titles like the help sections.
QList<ContentSection> SettingsContents::terms()
{
    return {
        {QStringLiteral("1. Chấp Nhận Điều Khoản"),
         QStringLiteral("Khi sử dụng ứng dụng Velantis, bạn đồng ý tuân theo các điều khoản và điều kiện "
                        "dưới đây. Nếu không đồng ý, vui lòng không sử dụng ứng dụng.")},
        {QStringLiteral("2. Mục Đích Sử Dụng"),
         QStringLiteral("• Ứng dụng được cung cấp phục vụ mục đích tạo nội dung thời trang bằng trí tuệ "
                        "nhân tạo: video, ảnh, banner, workflow tự động, chỉnh sửa ảnh AI.\n"
                        "• Người dùng chỉ được sử dụng cho mục đích hợp pháp, không vi phạm quyền sở hữu "
                        "trí tuệ.\n"
                        "• Nghiêm cấm sử dụng để tạo nội dung xúc phạm, giả mạo hoặc gây hại cho người "
                        "khác.")},
        {QStringLiteral("3. Nội Dung Người Dùng"),
         QStringLiteral("• Bạn chịu hoàn toàn trách nhiệm về nội dung (ảnh, video) bạn tạo ra thông qua "
                        "ứng dụng.\n"
                        "• Không upload ảnh chứa nội dung nhạy cảm, vi phạm bản quyền hoặc hình ảnh "
                        "người khác mà không có sự đồng ý.\n"
                        "• Các video được tạo chỉ phục vụ mục đích cá nhân hoặc thương mại hợp pháp.")},
        {QStringLiteral("4. Giới Hạn Trách Nhiệm"),
         QStringLiteral("• Chúng tôi không đảm bảo ứng dụng hoạt động không gián đoạn hoặc không có "
                        "lỗi.\n"
                        "• Chất lượng video phụ thuộc vào ảnh đầu vào và công nghệ AI.\n"
                        "• Chúng tôi không chịu trách nhiệm về thiệt hại gián tiếp phát sinh từ việc sử "
                        "dụng ứng dụng.")},
        {QStringLiteral("5. Thay Đổi Điều Khoản"),
         QStringLiteral("Chúng tôi có quyền cập nhật điều khoản này bất kỳ lúc nào. Phiên bản mới nhất "
                        "luôn có trong ứng dụng.")},
    };
}

// Privacy sections: section 5 embeds the e-mail inside a sentence, and section 6 puts the e-mail
// and the phone each on its own line.
QList<ContentSection> SettingsContents::privacy()
{
    // The same contact values as the support page, so both pages show identical contact details.
    const QString email = supportEmail();
    const QString phone = groupedPhone();
    return {
        {QStringLiteral("1. Thông Tin Chúng Tôi Thu Thập"),
         QStringLiteral("• Thông tin tài khoản: email, tên hiển thị (khi đăng ký/đăng nhập).\n"
                        "• Ảnh bạn upload để tạo video (chỉ xử lý tạm thời, không lưu lâu dài trên "
                        "server).\n"
                        "• Cài đặt ứng dụng (người mẫu, background, resolution ưa thích).\n"
                        "• Lịch sử video đã tạo (metadata, không bao gồm nội dung ảnh gốc).")},
        {QStringLiteral("2. Cách Chúng Tôi Sử Dụng"),
         QStringLiteral("• Cung cấp tính năng tạo video AI.\n"
                        "• Lưu cài đặt cá nhân để đồng bộ giữa các thiết bị.\n"
                        "• Cải thiện chất lượng dịch vụ (dữ liệu ẩn danh, không định danh cá nhân).")},
        {QStringLiteral("3. Chia Sẻ Dữ Liệu"),
         QStringLiteral("• Chúng tôi KHÔNG bán dữ liệu cá nhân cho bên thứ ba.\n"
                        "• Ảnh của bạn được gửi đến Google AI (Gemini/Veo) để xử lý — tuân theo chính "
                        "sách bảo mật của Google.\n"
                        "• Tìm kiếm trong Thư Viện Ảnh sử dụng Pexels API — không chia sẻ thông tin cá "
                        "nhân.")},
        {QStringLiteral("4. Bảo Mật"),
         QStringLiteral("• Dữ liệu truyền tải được mã hóa qua HTTPS.\n"
                        "• Mật khẩu được mã hóa bởi Firebase Authentication — chúng tôi không lưu trữ "
                        "mật khẩu của bạn.\n"
                        "• Ảnh upload chỉ lưu tạm thời trong quá trình xử lý và bị xóa ngay sau khi tạo "
                        "video xong.")},
        {QStringLiteral("5. Quyền Của Bạn"),
         QStringLiteral("• Bạn có thể yêu cầu xóa tài khoản và toàn bộ dữ liệu bất kỳ lúc nào tại Cài "
                        "Đặt → Bảo Mật → Xóa tài khoản.\n"
                        "• Liên hệ ") +
             email + QStringLiteral(" để yêu cầu xuất hoặc chỉnh sửa dữ liệu cá nhân.")},
        {QStringLiteral("6. Liên Hệ"),
         QStringLiteral("Nếu có câu hỏi về chính sách bảo mật, vui lòng liên hệ:\n") + email +
             QStringLiteral("\n") + phone},
    };
}

} // namespace velantis
