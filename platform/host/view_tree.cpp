/*
 * Builds nested JSON from a window by walking its views depth first. Only the root call passes
 * extra children, the modal views, which land after the window's own subviews.
 */
#include "platform/host/view_tree.h"

#include <cmath>

namespace host {

namespace {

// Floats such as 0.1 would otherwise print as 0.10000000149011612.
double tidy(float value) { return std::round(static_cast<double>(value) * 1000) / 1000; }

nlohmann::json node(const ui::View& view, const std::vector<std::shared_ptr<ui::View>>& extraChildren = {}) {
  // Converts the view's own bounds to window coordinates, so that frames at any depth can be
  // compared and used as script points.
  const base::Rect frame = view.convertRectTo(view.bounds(), nullptr);
  nlohmann::json object = {
      {"kind", view.kind()},
      {"frame", {tidy(frame.x()), tidy(frame.y()), tidy(frame.width()), tidy(frame.height())}},
      {"alpha", tidy(view.alpha())},
      {"hidden", view.isHidden()},
      {"touches", view.isUserInteractionEnabled()},
  };
  // The key is left out, not set to null, for a view without text.
  if (const std::optional<std::string> text = view.shownText()) object["text"] = *text;
  nlohmann::json children = nlohmann::json::array();
  for (const auto& child : view.subviews()) children.push_back(node(*child));
  for (const auto& child : extraChildren) children.push_back(node(*child));
  object["children"] = std::move(children);
  return object;
}

}  // namespace

nlohmann::json viewTree(const ui::Window& window) { return node(window, window.modalViews()); }

}  // namespace host
