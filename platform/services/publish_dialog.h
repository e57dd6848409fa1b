#pragma once

#include <memory>
#include <string>

#include "platform/base/bytes.h"
#include "platform/net/connection.h"
#include "platform/services/social_dialog.h"
#include "platform/services/social_request.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

namespace services {

class SocialSession;

// Publishes a story to the user's feed. The story is a feed attachment, a JSON object whose
// "name", "caption" and "description" the dialog shows, with the picture of its first
// "media" entry's "src", fetched as the dialog opens; the social network writes the user's
// name where the caption says {*actor*}, which the dialog shows as "You". "Publish" posts the
// attachment, unchanged, for the session: the request delegate hears how the request ended,
// and on success the dialog delegate hears dialogDidSucceed; the dialog closes either way.
class PublishDialog : public SocialDialog, public SocialRequestDelegate, public net::ConnectionDelegate {
 public:
  static constexpr const char* kPath = "/publish";

  explicit PublishDialog(std::weak_ptr<SocialSession> session);
  ~PublishDialog() override;

  void setRequestDelegate(std::weak_ptr<SocialRequestDelegate> delegate) { requestDelegate_ = std::move(delegate); }
  // Call before show(): the story's texts fill in at once, its picture once it has come.
  void setAttachment(std::string attachment);
  const std::string& attachment() const { return attachment_; }

  void requestDidLoad(SocialRequest& request, const std::string& reply) override;
  void requestDidFail(SocialRequest& request, const net::Error& error) override;

  void connectionDidReceiveData(const net::Connection& connection, const base::Bytes& chunk) override;
  void connectionDidFinishLoading(const net::Connection& connection) override;

  ui::Label& nameLabel() const { return *nameLabel_; }
  ui::Label& captionLabel() const { return *captionLabel_; }
  ui::Label& descriptionLabel() const { return *descriptionLabel_; }
  ui::ImageView& iconView() const { return *iconView_; }

 protected:
  void actionTapped() override;
  void didMoveToWindow() override;

 private:
  std::weak_ptr<SocialSession> session_;
  std::weak_ptr<SocialRequestDelegate> requestDelegate_;
  std::string attachment_;
  std::string iconAddress_;
  std::shared_ptr<ui::ImageView> iconView_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> captionLabel_;
  std::shared_ptr<ui::Label> descriptionLabel_;
  std::shared_ptr<SocialRequest> request_;
  net::Connection iconConnection_;
  base::Bytes iconData_;
};

}  // namespace services
