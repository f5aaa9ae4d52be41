#pragma once

#include <QWidget>

namespace velantis {

class NetworkImage;

// The profile's round avatar: the photo at its address, cropped to the circle, once it has loaded;
// the letter of the name (ProfileSummary::avatarLetter) without an address, while loading and when
// the photo fails.
class ProfileAvatar final : public QWidget {
    Q_OBJECT
public:
    explicit ProfileAvatar(int diameter, QWidget* parent = nullptr);

    void setProfile(const QString& displayName, const QString& photoUrl);
    QString letter() const { return letter_; }
    // True while the photo is what shows.
    bool showsPhoto() const;
    NetworkImage* photo() const { return photo_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString letter_;
    NetworkImage* photo_;
};

} // namespace velantis
