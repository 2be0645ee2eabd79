#include "platform/webpack/controls.h"

#include <algorithm>
#include <charconv>

#include "platform/webpack/page_text.h"

namespace natalfit::platform::webpack {
namespace {

std::string Px(int v) { return std::to_string(v) + "px"; }

// The attribute text of an event handler that names `control` and submits the form.
std::string SubmitScript(const std::string& control) {
  return EscapeHtml(std::string(kSubmitFunction) + "(" + JsStringLiteral(control) + ");return false;");
}

// The aria-label attribute with a leading blank, or "" when the control has no accessible name.
std::string AriaLabel(const std::string& name) {
  return name.empty() ? std::string() : " aria-label=\"" + PageText(name) + "\"";
}

}  // namespace

std::string CssColor(TColor color) {
  if (color == kColorDefault) return "";
  if (color == kColorButtonFace) return "ButtonFace";
  if ((color & 0xFF000000u) != 0) return "";  // another system colour: left to the browser
  static constexpr char kHex[] = "0123456789ABCDEF";
  const unsigned rgb[3] = {color & 0xFFu, (color >> 8) & 0xFFu, (color >> 16) & 0xFFu};
  std::string out = "#";
  for (const unsigned c : rgb) {
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
  return out;
}

void TIWControl::SetBounds(int left, int top, int width, int height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

std::string TIWControl::BaseStyle(bool with_width) const {
  std::string s = "left:" + Px(Left) + ";top:" + Px(Top) + ";";
  if (with_width) s += "width:" + Px(Width) + ";";
  s += "height:" + Px(Height) + ";font-size:" + std::to_string(Font.Size) + "pt;";
  s += Font.Bold ? "font-weight:bold;" : "font-weight:normal;";
  if (Font.Italic) s += "font-style:italic;";
  const std::string color = CssColor(Font.Color);
  if (!color.empty()) s += "color:" + color + ";";
  return s;
}

void TIWEdit::Render(std::string& out) const {
  out += "<input type=\"text\" class=\"c\" name=\"" + EscapeHtml(Name()) + "\" value=\"" +
         PageText(Text) + "\"" + AriaLabel(AccessibleName) + " maxlength=\"" + std::to_string(kMaxLength) + "\" style=\"" +
         BaseStyle(true) + "\">\n";
}

void TIWEdit::ApplyPosted(std::string_view value) {
  Text = Utf8ToCp1251(value).substr(0, kMaxLength);
}

void TIWComboBox::AddItem(std::string item) {
  if (Sorted) {
    items_.insert(std::upper_bound(items_.begin(), items_.end(), item), std::move(item));
  } else {
    items_.push_back(std::move(item));
  }
}

void TIWComboBox::ClearItems() {
  items_.clear();
  item_index_ = -1;
}

void TIWComboBox::SetItemIndex(int index) {
  item_index_ = (index >= 0 && static_cast<std::size_t>(index) < items_.size()) ? index : -1;
}

std::string TIWComboBox::Text() const { return item_index_ >= 0 ? items_[item_index_] : std::string(); }

void TIWComboBox::Render(std::string& out) const {
  out += "<select class=\"c\" name=\"" + EscapeHtml(Name()) + "\"" + AriaLabel(AccessibleName) + " style=\"" +
         BaseStyle(true) + "\"";
  if (!Editable) out += " disabled";
  if (OnChange) out += " onchange=\"" + SubmitScript(Name()) + "\"";
  out += ">\n";
  if (item_index_ < 0 || !RequireSelection) {
    out += "<option value=\"-1\"";
    if (item_index_ < 0) out += " selected";
    out += ">" + PageText(NoSelectionText) + "</option>\n";
  }
  for (std::size_t i = 0; i < items_.size(); ++i) {
    out += "<option value=\"" + std::to_string(i) + "\"";
    if (static_cast<int>(i) == item_index_) out += " selected";
    out += ">" + PageText(items_[i]) + "</option>\n";
  }
  out += "</select>\n";
}

void TIWComboBox::ApplyPosted(std::string_view value) {
  if (!Editable) return;  // the page cannot post a disabled list
  int index = 0;
  const char* end = value.data() + value.size();
  const auto [ptr, ec] = std::from_chars(value.data(), end, index);
  if (ec != std::errc() || ptr != end || value.empty()) return;
  if (index == -1 || (index >= 0 && static_cast<std::size_t>(index) < items_.size())) {
    item_index_ = index;
  }
}

bool TIWComboBox::Fire() {
  if (!OnChange) return false;
  OnChange(*this);
  return true;
}

void TIWLabel::Render(std::string& out) const {
  out += "<span class=\"c\" style=\"" + BaseStyle(!AutoSize) + "white-space:nowrap;\">" +
         PageText(Caption) + "</span>\n";
}

void TIWButton::Render(std::string& out) const {
  out += "<button type=\"submit\" class=\"c\" name=\"" + EscapeHtml(Name()) + "\"";
  if (!Hint.empty()) out += " title=\"" + PageText(Hint) + "\"";
  std::string style = BaseStyle(true);
  const std::string face = CssColor(Color);
  if (!face.empty()) style += "background-color:" + face + ";";
  out += " style=\"" + style + "\"";
  if (OnClick) out += " onclick=\"" + SubmitScript(Name()) + "\"";
  out += ">" + PageText(Caption) + "</button>\n";
}

bool TIWButton::Fire() {
  if (!OnClick) return false;
  OnClick(*this);
  return true;
}

void TIWRectangle::Render(std::string& out) const {
  static constexpr const char* kAlign[] = {"left", "center", "right"};
  out += "<div class=\"c\" style=\"" + BaseStyle(true) + "text-align:" +
         kAlign[static_cast<int>(Alignment)] + ";\">" + PageText(Text) + "</div>\n";
}

void TIWURL::Render(std::string& out) const {
  out += "<a class=\"c\" href=\"" + PageText(URL) +
         "\" target=\"_blank\" rel=\"noopener noreferrer\" style=\"" + BaseStyle(true) + "\">" +
         PageText(Caption) + "</a>\n";
}

}  // namespace natalfit::platform::webpack
