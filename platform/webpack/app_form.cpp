#include "platform/webpack/app_form.h"

#include <stdexcept>

#include "platform/webpack/page_text.h"

namespace natalfit::platform::webpack {
namespace {

// ASCII only; an empty name is refused before name[0] is read.
bool IsIdentifier(std::string_view name) {
  if (name.empty() || name[0] == '_' || (name[0] >= '0' && name[0] <= '9')) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

constexpr const char* kStyle =
    "body{margin:0;font-family:Arial,Helvetica,sans-serif}"
    "#nf-form{position:relative;margin:0}"
    ".c{position:absolute;box-sizing:border-box;margin:0;font-family:inherit}"
    "span.c,div.c{padding:0}"
    // A thin frame and no inner margin, so that a box of the designed width shows a value of seven
    // characters (40.4251) whole.
    "input.c{padding:0 1px;border-width:1px}"
    "a.c{display:block}";

// The page's script. A list's onchange calls the submit function with the list's name. A change
// made by mouse or touch submits at once. A change made from the keyboard (type-ahead, arrow keys)
// only marks the list pending: it is submitted on Enter, when the focus leaves the list, or when
// no key has come for the rest time, and not at all when the list is back at the choice the page
// came with. Leaving for a submit button leaves the change to the button's post, which carries it
// in the change field. One submission per page; the focus field carries the focused control there
// and back, and the control named in it takes the focus when the page loads.
std::string PageScript() {
  const std::string event(kEventField);
  const std::string change(kChangeField);
  const std::string focus(kFocusField);
  return "var " + std::string(kSubmitFunction) +
         ";(function(){var f,k=\"\",p=\"\",t,b=0;"
         "function kept(n){var s=f.elements[n];return s.selectedIndex<0||s.options[s.selectedIndex].defaultSelected}"
         "function go(n,c,a){if(b)return;b=1;clearTimeout(t);p=\"\";var e=f.elements;e[\"" + event +
         "\"].value=n;e[\"" + change + "\"].value=c;e[\"" + focus + "\"].value=a;f.submit()}"
         "function flush(a){var n=p;p=\"\";clearTimeout(t);if(n&&!kept(n))go(n,\"\",a||n)}"
         "function wait(){clearTimeout(t);t=setTimeout(function(){flush()}," +
         std::to_string(TIWComboBox::kKeyRestMs) + ")}" +
         std::string(kSubmitFunction) +
         "=function(n){if(n==k&&(!p||p==n)){p=n;wait();return}var a=document.activeElement;"
         "go(n,p&&p!=n&&!kept(p)?p:\"\",a&&a.form==f?a.name:\"\")};"
         "document.addEventListener(\"DOMContentLoaded\",function(){f=document.getElementById(\"nf-form\");"
         "f.addEventListener(\"pointerdown\",function(){k=\"\"},true);"
         "f.addEventListener(\"keydown\",function(e){if(e.target.tagName==\"SELECT\")k=e.target.name;"
         "if(p){if(e.key==\"Enter\"){e.preventDefault();flush()}else wait()}},true);"
         "f.addEventListener(\"focusout\",function(e){var r=e.relatedTarget;"
         "if(p&&!(r&&r.type==\"submit\"))flush(r&&r.form==f&&r.name)});"
         "var a=f.elements[f.elements[\"" + focus + "\"].value];if(a&&a.focus)a.focus()});"
         "addEventListener(\"pageshow\",function(){b=0})})();";
}

const std::string& Script() {
  static const std::string script = PageScript();
  return script;
}

}  // namespace

// Names must be unique because the same name selects the posted field and the control whose event
// fires.
void TIWAppForm::CheckNewName(const std::string& name) const {
  if (!IsIdentifier(name)) throw std::invalid_argument("control name is not an identifier: " + name);
  if (FindControl(name) != nullptr) throw std::invalid_argument("control name is taken: " + name);
}

// Compares case-sensitively and returns a pointer the form still owns, or null when no control
// matches.
TIWControl* TIWAppForm::FindControl(std::string_view name) const {
  for (const auto& c : controls_) {
    if (c->Name() == name) return c.get();
  }
  return nullptr;
}

void TIWAppForm::ApplyPost(const TFormFields& fields) {
  for (const auto& c : controls_) {
    if (const auto value = fields.Find(c->Name())) c->ApplyPosted(*value);
  }
  const auto focus = fields.Find(kFocusField);
  ActiveControl = focus && FindControl(*focus) != nullptr ? std::string(*focus) : std::string();
}

void TIWAppForm::FireNamedEvent(const TFormFields& fields) {
  const auto name = fields.Find(kEventField);
  if (const auto change = fields.Find(kChangeField); change && change != name) {
    if (auto* list = dynamic_cast<TIWComboBox*>(FindControl(*change))) list->Fire();
  }
  if (!name) return;
  if (TIWControl* c = FindControl(*name)) c->Fire();
}

std::string TIWAppForm::RenderPage(std::string_view title, std::string_view action_url,
                                   const std::vector<std::string>& alerts) const {
  std::string out;
  // About the size of the form's page, so that it is seldom grown.
  out.reserve(16384);
  out += "<!DOCTYPE html>\n<html lang=\"";
  AppendEscapedHtml(out, Lang);
  out += "\"><head><meta charset=\"utf-8\">\n<title>";
  AppendPageText(out, title);
  out += "</title>\n<style>";
  out += kStyle;
  out += "</style>\n<script>";
  out += Script();
  out += "</script>\n</head><body>\n";
  out += "<form id=\"nf-form\" method=\"post\" action=\"";
  AppendEscapedHtml(out, action_url);
  out += "\" accept-charset=\"utf-8\" autocomplete=\"off\" style=\"width:";
  out += std::to_string(Width);
  out += "px;height:";
  out += std::to_string(Height);
  out += "px\">\n";
  for (const std::string_view field : {kEventField, kChangeField}) {
    out += "<input type=\"hidden\" name=\"";
    out += field;
    out += "\" value=\"\">\n";
  }
  out += "<input type=\"hidden\" name=\"";
  out += kFocusField;
  out += "\" value=\"";
  AppendEscapedHtml(out, ActiveControl);
  out += "\">\n";
  for (const auto& c : controls_) c->Render(out);
  out += "</form>\n";
  for (const std::string& message : alerts) {
    out += "<script>alert(";
    AppendJsStringLiteral(out, Cp1251ToUtf8(message));
    out += ");</script>\n";
  }
  out += "</body></html>\n";
  return out;
}

}  // namespace natalfit::platform::webpack
