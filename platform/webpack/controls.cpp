/*
 * Turns a form's controls into HTML and brings what the visitor posts back into them. Rendering
 * appends to one caller-owned string: each Render writes its tag, takes position and font from
 * AppendBaseStyle, and passes captions and texts through the escaping helpers. In the other
 * direction ApplyPosted only stores a value, and Fire runs the handler, so a handler sees a posted
 * value only if it was applied first. The combo box also keeps its option markup between renders,
 * and a change of its items marks that markup stale.
 */
#include "platform/webpack/controls.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/webpack/page_text.h"

namespace natalfit::platform::webpack {
namespace {

// The smallest int takes 11 characters, so 16 always suffice and the result needs no error check.
void AppendInt(std::string& out, int v) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, v);
  out.append(digits, result.ptr);
}

// The attribute text of an event handler that names `control` and submits the form. A name of
// letters, digits and '_' (every control's) stands in the literal as it is.
void AppendSubmitScript(std::string& out, const std::string& control) {
  // For a control named BTN1 the text is nfSubmit(&quot;BTN1&quot;);return false; with the quotes
  // as entities, because it stands inside a double-quoted attribute. The closing return false
  // cancels the browser's own action, which for a submit button would be a second submission.
  out += kSubmitFunction;
  out += '(';
  const bool plain = std::all_of(control.begin(), control.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (plain) {
    out += "&quot;";
    out += control;
    out += "&quot;";
  } else {
    // Two layers, in this order: the browser first undoes the HTML escaping of the attribute, then
    // reads what is left as a script literal.
    AppendEscapedHtml(out, JsStringLiteral(control));
  }
  out += ");return false;";
}

// The CSS form of a colour written at `out`, at most 10 characters; returns its length.
std::size_t WriteCssColor(TColor color, char* out) {
  if (color == kColorDefault) return 0;
  // Must come before the high-byte test below, which would otherwise drop this colour too. The
  // name fills the 10 characters exactly, with no terminator, so callers have to use the returned
  // length.
  if (color == kColorButtonFace) {
    std::memcpy(out, "ButtonFace", 10);
    return 10;
  }
  if ((color & 0xFF000000u) != 0) return 0;  // another system colour: left to the browser
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Red is the lowest byte, so the bytes come out in the reverse of their written order:
  // kColorBlue, 0x00FF0000, gives 0, 0, 255 and the text #0000FF.
  const unsigned rgb[3] = {color & 0xFFu, (color >> 8) & 0xFFu, (color >> 16) & 0xFFu};
  out[0] = '#';
  for (std::size_t i = 0; i < 3; ++i) {
    out[1 + 2 * i] = kHex[rgb[i] >> 4];
    out[2 + 2 * i] = kHex[rgb[i] & 0xF];
  }
  return 7;
}

// The aria-label attribute with a leading blank, nothing when the control has no accessible name.
void AppendAriaLabel(std::string& out, const std::string& name) {
  if (name.empty()) return;
  out += " aria-label=\"";
  AppendPageText(out, name);
  out += '"';
}

}  // namespace

std::string CssColor(TColor color) {
  char text[10];
  return std::string(text, WriteCssColor(color, text));
}

void TIWControl::SetBounds(int left, int top, int width, int height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

std::string TIWControl::BaseStyle(bool with_width) const {
  std::string s;
  AppendBaseStyle(s, with_width);
  return s;
}

void TIWControl::AppendBaseStyle(std::string& out, bool with_width) const {
  // Built in place and appended at once: at most four numbers of 11 characters and the longest
  // texts below.
  char buffer[256];
  char* p = buffer;
  char* const end = buffer + sizeof buffer;
  // The style is at most about 160 characters, so the checks never cut it.
  const auto put = [&p, end](std::string_view text) {
    // A piece that does not fit is left out whole, so the buffer is never overrun.
    if (text.size() > static_cast<std::size_t>(end - p)) return;
    std::memcpy(p, text.data(), text.size());
    p += text.size();
  };
  const auto number = [&p, end](int v) {
    const auto result = std::to_chars(p, end, v);
    if (result.ec == std::errc()) p = result.ptr;
  };
  // A default font at 8, 16 with size 100 by 21 gives
  // left:8px;top:16px;width:100px;height:21px;font-size:10pt;font-weight:normal; and each
  // declaration ends with a semicolon, so that callers can append their own directly after it.
  put("left:");
  number(Left);
  put("px;top:");
  number(Top);
  put("px;");
  if (with_width) {
    put("width:");
    number(Width);
    put("px;");
  }
  put("height:");
  number(Height);
  put("px;font-size:");
  number(Font.Size);
  put("pt;");
  put(Font.Bold ? std::string_view("font-weight:bold;") : std::string_view("font-weight:normal;"));
  if (Font.Italic) put("font-style:italic;");
  char color[10];
  if (const std::size_t length = WriteCssColor(Font.Color, color); length != 0) {
    put("color:");
    put(std::string_view(color, length));
    put(";");
  }
  out.append(buffer, p);
}

void TIWEdit::Render(std::string& out) const {
  out += "<input type=\"text\" class=\"c\" name=\"";
  AppendEscapedHtml(out, Name());
  out += "\" value=\"";
  AppendPageText(out, Text);
  out += '"';
  AppendAriaLabel(out, AccessibleName);
  // The same limit at which ApplyPosted cuts; the attribute only holds back typing in the browser.
  out += " maxlength=\"";
  AppendInt(out, static_cast<int>(kMaxLength));
  out += "\" style=\"";
  AppendBaseStyle(out, true);
  out += "\">\n";
}

void TIWEdit::ApplyPosted(std::string_view value) {
  Text = Utf8ToCp1251(value).substr(0, kMaxLength);
}

void TIWComboBox::AddItem(std::string item) {
  if (Sorted) {
    // The search expects the items already there to be in order, so Sorted has to be set before
    // the first item is added. Order is that of std::string comparison, not of a language, and an
    // equal item goes after its equals. The std::move only passes a reference, so the search still
    // sees the text intact.
    items_.insert(std::upper_bound(items_.begin(), items_.end(), item), std::move(item));
  } else {
    items_.push_back(std::move(item));
  }
  options_built_ = false;
}

void TIWComboBox::ClearItems() {
  items_.clear();
  // Text indexes the items without a range check, so an old index must not outlive them.
  item_index_ = -1;
  options_built_ = false;
}

void TIWComboBox::BuildOptions() const {
  options_.clear();
  option_marks_.clear();
  option_marks_.reserve(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    options_ += "<option value=\"";
    AppendInt(options_, static_cast<int>(i));
    options_ += '"';
    // The mark lies between the value's closing quote and the '>', where another attribute fits.
    // With items A and B the first mark is 17, the length of the opening tag up to there; the
    // first option takes 29 characters, so the second mark is 46.
    option_marks_.push_back(options_.size());
    options_ += '>';
    AppendPageText(options_, items_[i]);
    options_ += "</option>\n";
  }
  options_built_ = true;
}

void TIWComboBox::SetItemIndex(int index) {
  item_index_ = (index >= 0 && static_cast<std::size_t>(index) < items_.size()) ? index : -1;
}

std::string TIWComboBox::Text() const { return item_index_ >= 0 ? items_[item_index_] : std::string(); }

void TIWComboBox::Render(std::string& out) const {
  out += "<select class=\"c\" name=\"";
  AppendEscapedHtml(out, Name());
  out += '"';
  AppendAriaLabel(out, AccessibleName);
  out += " style=\"";
  AppendBaseStyle(out, true);
  out += '"';
  if (!Editable) out += " disabled";
  if (OnChange) {
    out += " onchange=\"";
    AppendSubmitScript(out, Name());
    out += '"';
  }
  out += ">\n";
  // The entry for no selection stays while nothing is selected, or for good when a selection is
  // optional. With RequireSelection it is gone from the first render after an item is chosen. Its
  // value -1 is one that ApplyPosted accepts.
  if (item_index_ < 0 || !RequireSelection) {
    out += "<option value=\"-1\"";
    if (item_index_ < 0) out += " selected";
    out += '>';
    AppendPageText(out, NoSelectionText);
    out += "</option>\n";
  }
  if (!options_built_) BuildOptions();
  if (item_index_ >= 0 && static_cast<std::size_t>(item_index_) < option_marks_.size()) {
    // The kept markup is copied in two pieces around the mark, so it stays free of any selection
    // and a mere change of index needs no rebuild.
    const std::size_t mark = option_marks_[static_cast<std::size_t>(item_index_)];
    out.append(options_, 0, mark);
    out += " selected";
    out.append(options_, mark, std::string::npos);
  } else {
    out += options_;
  }
  out += "</select>\n";
}

void TIWComboBox::ApplyPosted(std::string_view value) {
  if (!Editable) return;  // the page cannot post a disabled list
  int index = 0;
  const char* end = value.data() + value.size();
  const auto [ptr, ec] = std::from_chars(value.data(), end, index);
  // The whole value must be one number: "2" is taken, while "2x", " 2", "+2", an empty value and
  // one too large for an int leave the selection alone.
  if (ec != std::errc() || ptr != end || value.empty()) return;
  if (index == -1 || (index >= 0 && static_cast<std::size_t>(index) < items_.size())) {
    item_index_ = index;
  }
}

// Does not check whether the selection really changed; the result only tells the caller that a
// handler ran.
bool TIWComboBox::Fire() {
  if (!OnChange) return false;
  OnChange(*this);
  return true;
}

void TIWLabel::Render(std::string& out) const {
  out += "<span class=\"c\" style=\"";
  // With AutoSize the width is left out and the text sets it; nowrap keeps the caption on one line
  // in both cases.
  AppendBaseStyle(out, !AutoSize);
  out += "white-space:nowrap;\">";
  AppendPageText(out, Caption);
  out += "</span>\n";
}

void TIWButton::Render(std::string& out) const {
  out += "<button type=\"submit\" class=\"c\" name=\"";
  AppendEscapedHtml(out, Name());
  out += '"';
  if (!Hint.empty()) {
    out += " title=\"";
    AppendPageText(out, Hint);
    out += '"';
  }
  out += " style=\"";
  AppendBaseStyle(out, true);
  char face[10];
  // kColorDefault yields length 0 and no declaration, which leaves the background to the page or
  // browser.
  if (const std::size_t length = WriteCssColor(Color, face); length != 0) {
    out += "background-color:";
    out.append(face, length);
    out += ';';
  }
  out += '"';
  // Without a handler there is no script, and a click submits the form in the browser's ordinary
  // way.
  if (OnClick) {
    out += " onclick=\"";
    AppendSubmitScript(out, Name());
    out += '"';
  }
  out += '>';
  AppendPageText(out, Caption);
  out += "</button>\n";
}

bool TIWButton::Fire() {
  if (!OnClick) return false;
  OnClick(*this);
  return true;
}

void TIWRectangle::Render(std::string& out) const {
  // Indexed by the value of TAlignment, so the order here must follow that enumeration.
  static constexpr const char* kAlign[] = {"left", "center", "right"};
  out += "<div class=\"c\" style=\"";
  AppendBaseStyle(out, true);
  out += "text-align:";
  out += kAlign[static_cast<int>(Alignment)];
  out += ";\">";
  AppendPageText(out, Text);
  out += "</div>\n";
}

void TIWURL::Render(std::string& out) const {
  out += "<a class=\"c\" href=\"";
  AppendPageText(out, URL);
  out += "\" target=\"_blank\" rel=\"noopener noreferrer\" style=\"";
  AppendBaseStyle(out, true);
  out += "\">";
  AppendPageText(out, Caption);
  out += "</a>\n";
}

}  // namespace natalfit::platform::webpack
