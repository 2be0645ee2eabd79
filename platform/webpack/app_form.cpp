#include "platform/webpack/app_form.h"

#include <stdexcept>

#include "platform/webpack/page_text.h"

namespace natalfit::platform::webpack {
namespace {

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

}  // namespace

void TIWAppForm::CheckNewName(const std::string& name) const {
  if (!IsIdentifier(name)) throw std::invalid_argument("control name is not an identifier: " + name);
  if (FindControl(name) != nullptr) throw std::invalid_argument("control name is taken: " + name);
}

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
}

void TIWAppForm::FireNamedEvent(const TFormFields& fields) {
  const auto name = fields.Find(kEventField);
  if (!name) return;
  if (TIWControl* c = FindControl(*name)) c->Fire();
}

std::string TIWAppForm::RenderPage(std::string_view title, std::string_view action_url,
                                   const std::vector<std::string>& alerts) const {
  std::string out;
  // About the size of the form's page, so that it is seldom grown.
  out.reserve(8192);
  out += "<!DOCTYPE html>\n<html lang=\"";
  AppendEscapedHtml(out, Lang);
  out += "\"><head><meta charset=\"utf-8\">\n<title>";
  AppendPageText(out, title);
  out += "</title>\n<style>";
  out += kStyle;
  out += "</style>\n<script>function ";
  out += kSubmitFunction;
  out += "(n){var f=document.getElementById(\"nf-form\");f.elements[\"";
  out += kEventField;
  out += "\"].value=n;f.submit();}</script>\n</head><body>\n";
  out += "<form id=\"nf-form\" method=\"post\" action=\"";
  AppendEscapedHtml(out, action_url);
  out += "\" accept-charset=\"utf-8\" autocomplete=\"off\" style=\"width:";
  out += std::to_string(Width);
  out += "px;height:";
  out += std::to_string(Height);
  out += "px\">\n";
  out += "<input type=\"hidden\" name=\"";
  out += kEventField;
  out += "\" value=\"\">\n";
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
