/*
 * Shows a preview of a story, loads its icon while the dialog is in a window, and posts the story
 * when the action button is tapped. setAttachment() fills the labels and stores the icon's
 * address; didMoveToWindow() starts the download from it, so the attachment has to be set before
 * the dialog enters a window. The connection's chunks gather in iconData_ until the load finishes.
 * The dialog is the delegate of its own post and passes the outcome on to requestDelegate_.
 */
#include "platform/services/publish_dialog.h"

#include <nlohmann/json.hpp>

#include "platform/graphics/image.h"
#include "platform/services/social_session.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace services {

namespace {

constexpr float kIconSide = 57;
constexpr float kGap = 8;
constexpr std::string_view kActor = "{*actor*}";
constexpr std::string_view kActorShown = "You";

// A missing field, a field of another type and a value that is not an object all read as empty
// text, so a malformed story leaves blanks and does not throw.
std::string textField(const nlohmann::json& object, const char* name) {
  if (!object.is_object()) return {};
  const auto field = object.find(name);
  return field != object.end() && field->is_string() ? field->get<std::string>() : std::string();
}

std::string withActorShown(std::string caption) {
  for (std::size_t at = caption.find(kActor); at != std::string::npos; at = caption.find(kActor, at)) {
    caption.replace(at, kActor.size(), kActorShown);
    // Steps past the inserted text, so that it is never searched again. "{*actor*} beat {*actor*}"
    // becomes "You beat {*actor*}" with the search resuming at 3, finds the second mark at 9 and
    // ends as "You beat You".
    at += kActorShown.size();
  }
  return caption;
}

std::shared_ptr<ui::Label> makeLabel(base::Rect frame, const graphics::Font& font, base::Color color, int lines) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setBackgroundColor(base::Color::clear());
  label->setFont(font);
  label->setTextColor(color);
  label->setNumberOfLines(lines);
  label->setLineBreakMode(graphics::LineBreakMode::wordWrap);
  return label;
}

}  // namespace

PublishDialog::PublishDialog(std::weak_ptr<SocialSession> session)
    : SocialDialog("Publish Story", "Publish"), session_(std::move(session)) {
  const base::Rect content = contentRect();
  // The text column starts right of the icon: with the content at x = 10 it begins at 10 + 57 + 8
  // = 75 and runs to the content's right edge.
  const float textX = content.x() + kIconSide + kGap;
  const float textWidth = content.maxX() - textX;
  iconView_ = std::make_shared<ui::ImageView>(base::Rect{content.x(), content.y(), kIconSide, kIconSide});
  nameLabel_ = makeLabel({textX, content.y(), textWidth, 40}, graphics::Font::boldSystem(15),
                         {0.23f, 0.35f, 0.60f, 1}, 2);
  captionLabel_ = makeLabel({textX, content.y() + 42, textWidth, 60}, graphics::Font::system(12),
                            base::Color::gray(0.2f), 4);
  // Spans the full width below both columns: the icon ends at 57 and the caption at 42 + 60 = 102,
  // so 106 clears them.
  descriptionLabel_ = makeLabel({content.x(), content.y() + 106, content.width(), content.height() - 106},
                                graphics::Font::system(12), base::Color::gray(0.4f), 0);
  addSubview(iconView_);
  addSubview(nameLabel_);
  addSubview(captionLabel_);
  addSubview(descriptionLabel_);
}

// Ends a download still under way, since its result has no view left to go to.
PublishDialog::~PublishDialog() { iconConnection_.cancel(); }

void PublishDialog::setAttachment(std::string attachment) {
  attachment_ = std::move(attachment);
  // Text that is not valid JSON gives a discarded value: the labels go blank and no icon is
  // fetched, but attachment_ keeps the text as given.
  const nlohmann::json story = nlohmann::json::parse(attachment_, nullptr, false);
  nameLabel_->setText(textField(story, "name"));
  captionLabel_->setText(withActorShown(textField(story, "caption")));
  descriptionLabel_->setText(textField(story, "description"));
  const auto media = story.is_object() ? story.find("media") : story.end();
  // The array must hold something before front() may be called on it. Only the first entry
  // supplies the icon, and one without a text "src" leaves the address empty.
  const bool hasMedia = story.is_object() && media != story.end() && media->is_array() && !media->empty();
  iconAddress_ = hasMedia ? textField(media->front(), "src") : std::string();
}

void PublishDialog::didMoveToWindow() {
  // This runs on leaving a window as well as on entering one; leaving stops the icon's download.
  if (window() == nullptr) {
    iconConnection_.cancel();
    return;
  }
  // A connection already held is not replaced, so a repeated move cannot start a second download
  // alongside it.
  if (iconAddress_.empty() || !iconConnection_.isEmpty()) return;
  net::Request request;
  request.url = iconAddress_;
  request.maxReplyBytes = net::kMaxImageReplyBytes;
  iconConnection_ = net::Connection::start(std::move(request), std::static_pointer_cast<PublishDialog>(shared_from_this()));
}

void PublishDialog::connectionDidReceiveData(const net::Connection&, const base::Bytes& chunk) {
  iconData_.insert(iconData_.end(), chunk.begin(), chunk.end());
}

void PublishDialog::connectionDidFinishLoading(const net::Connection&) {
  // Decoding waits for the end because a single chunk may hold only part of the image.
  iconView_->setImage(graphics::Image::decode(iconData_));
  iconData_.clear();
}

void PublishDialog::actionTapped() {
  const std::shared_ptr<SocialSession> session = session_.lock();
  if (!session) {
    close();
    return;
  }
  setBusy(true);
  // Sends the attachment as the original text, not as the parsed story, so fields that the preview
  // does not show go out too.
  request_ = SocialRequest::post(*session, kPath, {{"attachment", attachment_}},
                                 std::static_pointer_cast<PublishDialog>(shared_from_this()));
}

void PublishDialog::requestDidLoad(SocialRequest& request, const std::string& reply) {
  // The listener may let go of the dialog from inside its call, and succeed() still has to run on
  // it.
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  if (auto listener = requestDelegate_.lock()) listener->requestDidLoad(request, reply);
  succeed();
}

void PublishDialog::requestDidFail(SocialRequest& request, const net::Error& error) {
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  // Here the dialog closes before the listener hears of the failure, while on success the listener
  // is told first. keepAlive covers the read of requestDelegate_ after closing.
  close();
  if (auto listener = requestDelegate_.lock()) listener->requestDidFail(request, error);
}

}  // namespace services
