/*
 * Plays the web server's side of the extension interface: Prepare fills a control block from an
 * exchange's request fields, Serve or ServeGlobal hands it to the application, and the callbacks
 * find their exchange again through the connection handle and record the answer in it. The block
 * keeps raw pointers into the exchange's strings, so those must not change while a request is
 * served. TestForm supplies the page and reports its events to a FormLog, whose mutex and
 * condition variable let a test hold a click.
 */
#include "tests/platform/webpack_fixture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace natalfit::platform::webpack::testing {
namespace {

// The cast holds because Prepare stores the exchange itself as the block's connection.
FakeExchange& Of(ext::ConnectionHandle c) { return *static_cast<FakeExchange*>(c); }

bool GetVariable(ext::ConnectionHandle c, const char* name, char* buffer, std::uint32_t* size) {
  std::string value;
  if (std::strcmp(name, "SCRIPT_NAME") == 0) {
    value = Of(c).script_name;
  } else if (std::strcmp(name, "REMOTE_ADDR") == 0 && !Of(c).remote_addr.empty()) {
    // An empty address takes the failing branch, as for a variable the host does not know.
    value = Of(c).remote_addr;
  } else {
    *size = 0;
    return false;
  }
  // Sizes count the terminating zero: "/app" needs 5 bytes. A smaller buffer stays untouched and
  // the needed size goes back, so the caller can try again.
  if (*size < value.size() + 1) {
    *size = static_cast<std::uint32_t>(value.size() + 1);
    return false;
  }
  std::memcpy(buffer, value.c_str(), value.size() + 1);
  *size = static_cast<std::uint32_t>(value.size() + 1);
  return true;
}

bool WriteClient(ext::ConnectionHandle c, const void* buffer, std::uint32_t* bytes) {
  // Appending lets an answer arrive in several writes.
  Of(c).response.append(static_cast<const char*>(buffer), *bytes);
  return true;
}

bool ReadClient(ext::ConnectionHandle c, void* buffer, std::uint32_t* size) {
  return Of(c).ReadMore(buffer, size);
}

bool SupportFunction(ext::ConnectionHandle c, std::uint32_t request, void* buffer, std::uint32_t*,
                     std::uint32_t*) {
  if (request != ext::kSendResponseHeader) return request == ext::kDoneWithSession;
  const auto* info = static_cast<const ext::ResponseHeaderInfo*>(buffer);
  Of(c).status.assign(info->status, info->status_length);
  Of(c).headers.assign(info->headers, info->headers_length);
  return true;
}

}  // namespace

void FakeExchange::Prepare() {
  block = {};
  block.size = sizeof block;
  block.version = ext::kInterfaceVersion;
  block.connection = this;
  block.method = method.c_str();
  block.query_string = "";
  block.path_info = path.c_str();
  block.path_translated = "";
  block.content_type = content_type.c_str();
  // Lets a test claim a size without holding such a body.
  block.total_bytes = total_bytes_override != 0 ? total_bytes_override : static_cast<std::uint32_t>(body.size());
  // With a body of 20019 bytes and a limit of 100, the block offers bytes 0 to 99 and ReadMore
  // goes on from offset 100.
  block.available_bytes = std::min(available_limit, static_cast<std::uint32_t>(body.size()));
  block.data = reinterpret_cast<const std::uint8_t*>(body.data());
  block.GetServerVariable = &GetVariable;
  block.WriteClient = &WriteClient;
  block.ReadClient = &ReadClient;
  block.ServerSupportFunction = &SupportFunction;
  read_offset_ = block.available_bytes;
  status.clear();
  headers.clear();
  response.clear();
}

bool FakeExchange::ReadMore(void* buffer, std::uint32_t* size) {
  ++read_client_calls;
  // Once the body is used up n is 0, and the call still succeeds with size 0.
  const std::size_t n = std::min<std::size_t>(*size, body.size() - read_offset_);
  std::memcpy(buffer, body.data() + read_offset_, n);
  read_offset_ += n;
  *size = static_cast<std::uint32_t>(n);
  return true;
}

std::uint32_t FakeExchange::Serve(TIWApplication& app) {
  Prepare();
  result = ServeBlock(app, block);
  return result;
}

std::uint32_t FakeExchange::ServeGlobal() {
  Prepare();
  result = HandleExtensionRequest(&block);
  return result;
}

std::string ActionOf(const std::string& page) {
  static const std::regex action("action=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(page, m, action) ? m[1].str() : std::string();
}

void FormLog::NotifyDestroyed() {
  // The counter is atomic, yet it rises under the mutex: a waiter that had just tested its
  // condition could otherwise miss the notification.
  std::lock_guard<std::mutex> lock(mutex);
  ++destroyed;
  changed.notify_all();
}

TestForm::TestForm(FormLog& log) {
  Width = 750;
  Height = 732;
  NameEdit = Add<TIWEdit>("NameEdit");
  NameEdit->SetBounds(13, 163, 61, 23);
  NameEdit->Text = "2006";
  Choice = Add<TIWComboBox>("Choice");
  Choice->SetBounds(55, 201, 114, 21);
  for (const char* item : {"one", "two", "three"}) Choice->AddItem(item);
  Choice->SetItemIndex(1);
  // Result is created further down, so this handler must not fire before the constructor ends.
  Choice->OnChange = [this, &log](TIWControl&) {
    ++log.changes;
    Result->Caption = "chose " + Choice->Text();
  };
  Result = Add<TIWLabel>("Result");
  Result->SetBounds(18, 276, 19, 24);
  Result->Font = {15, true, false, kColorRed};
  Result->Caption = "...";
  Go = Add<TIWButton>("Go");
  Go->SetBounds(318, 266, 186, 60);
  Go->Caption = "Calculate!";
  Go->Hint = "Calculate Chart";
  Go->Font = {10, true, false, kColorRed};
  Go->OnClick = [this, &log](TIWControl&) {
    {
      std::unique_lock<std::mutex> lock(log.mutex);
      if (log.hold_clicks) {
        log.inside_click = true;
        log.changed.notify_all();
        // Waiting gives up the mutex, so a test can take it to set release. That flag stays set,
        // and later clicks pass straight through.
        log.changed.wait(lock, [&] { return log.release; });
      }
    }
    ++log.clicks;
    Result->Caption = "name=" + NameEdit->Text;
  };
  Fail = Add<TIWButton>("Fail");
  Fail->SetBounds(10, 300, 50, 20);
  Fail->Caption = "Fail";
  Fail->OnClick = [this](TIWControl&) {
    Result->Caption = "partial";
    throw std::runtime_error("bad <b>\"input\"</b> & </script><script>alert(1)</script>");
  };
  Heading = Add<TIWRectangle>("Heading");
  Heading->SetBounds(9, 32, 487, 31);
  Heading->Text = "fill out this form and click \"Calculate\"";
  Heading->Alignment = TAlignment::Center;
  Heading->Font = {12, true, false, kColorRed};
  Link = Add<TIWURL>("Link");
  Link->SetBounds(374, 7, 153, 17);
  Link->Caption = "Maker";
  Link->URL = "https://example.org/?a=1&b=2";
  Link->Font = {10, true, true, 10485760};
  // The handlers keep a reference to the log, which must outlive the form.
  OnCreate = [&log](TIWAppForm&) { ++log.created; };
  OnDestroy = [&log](TIWAppForm&) { log.NotifyDestroyed(); };
}

std::unique_ptr<TIWServerControllerBase> TestController() {
  auto c = std::make_unique<TIWServerControllerBase>();
  c->AppName = "MyIWApp";
  c->Description = "My Intraweb Application";
  c->SessionTimeout = 10;
  c->ExecCmd = "EXEC";
  c->ShowResyncWarning = true;
  return c;
}

}  // namespace natalfit::platform::webpack::testing
