// The extension library as the host sees it: loaded with dlopen, driven through its exports.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "platform/extension/extension_interface.h"

namespace {

namespace ext = natalfit::platform::extension;

// One request together with the answer collected for it. Serve passes its address as the
// connection handle, so the callbacks below write status, headers and response straight into it.
// An untouched Exchange is a GET of the root path.
struct Exchange {
  std::string method = "GET";
  std::string path = "/";
  std::string content_type;
  std::string body;
  std::string status;
  std::string headers;
  std::string response;
};

Exchange& Of(ext::ConnectionHandle c) { return *static_cast<Exchange*>(c); }

// Reports every server variable as absent with length zero, so the pages tested here have to come
// from the control block alone.
bool GetVariable(ext::ConnectionHandle, const char*, char*, std::uint32_t* size) {
  *size = 0;
  return false;
}
bool WriteClient(ext::ConnectionHandle c, const void* buffer, std::uint32_t* bytes) {
  // Appended, not assigned, because one response may arrive in several writes.
  Of(c).response.append(static_cast<const char*>(buffer), *bytes);
  return true;
}
// Serve hands over the whole body in the block, so nothing is left to read here.
bool ReadClient(ext::ConnectionHandle, void*, std::uint32_t* size) {
  *size = 0;
  return false;
}
// Accepts two requests: the response header, whose strings are copied by their given lengths, and
// the end of the session, which needs no work. Others are refused with false.
bool Support(ext::ConnectionHandle c, std::uint32_t request, void* buffer, std::uint32_t*, std::uint32_t*) {
  if (request != ext::kSendResponseHeader) return request == ext::kDoneWithSession;
  const auto* info = static_cast<const ext::ResponseHeaderInfo*>(buffer);
  Of(c).status.assign(info->status, info->status_length);
  Of(c).headers.assign(info->headers, info->headers_length);
  return true;
}

// Runs one request through the library's entry point. The block borrows the strings of x and lives
// only for this call.
std::uint32_t Serve(ext::HttpExtensionProcFn proc, Exchange& x) {
  ext::ExtensionControlBlock block{};
  block.size = sizeof block;
  block.version = ext::kInterfaceVersion;
  block.connection = &x;
  block.method = x.method.c_str();
  block.query_string = "";
  block.path_info = x.path.c_str();
  block.path_translated = "";
  block.content_type = x.content_type.c_str();
  block.total_bytes = static_cast<std::uint32_t>(x.body.size());
  // Equal to the total, which marks the body as complete in data.
  block.available_bytes = block.total_bytes;
  block.data = reinterpret_cast<const std::uint8_t*>(x.body.data());
  block.GetServerVariable = &GetVariable;
  block.WriteClient = &WriteClient;
  block.ReadClient = &ReadClient;
  block.ServerSupportFunction = &Support;
  return proc(&block);
}

TEST(ExtensionLibrary, LoadsServesAndUnloads) {
  const std::filesystem::path program_dir =
      std::filesystem::temp_directory_path() / ("natalfit_ext_" + std::to_string(::getpid()));
  std::filesystem::remove_all(program_dir);  // an earlier run's list would hide a missing write
  std::filesystem::create_directories(program_dir);
  ::setenv("NATALFIT_PROGRAM_DIR", program_dir.c_str(), 1);

  // RTLD_NOW makes an unresolved symbol fail here and not in a later call; RTLD_LOCAL keeps the
  // library's symbols from satisfying lookups elsewhere in the process.
  void* lib = ::dlopen(NATALFIT_EXTENSION_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << ::dlerror();
  const auto version = reinterpret_cast<ext::GetExtensionVersionFn>(::dlsym(lib, ext::kGetExtensionVersionName));
  const auto proc = reinterpret_cast<ext::HttpExtensionProcFn>(::dlsym(lib, ext::kHttpExtensionProcName));
  const auto terminate = reinterpret_cast<ext::TerminateExtensionFn>(::dlsym(lib, ext::kTerminateExtensionName));
  ASSERT_TRUE(version && proc && terminate);
  EXPECT_EQ(::dlsym(lib, "_ZN7natalfit3web16FitnessFromScoreEd"), nullptr);  // nothing else leaves it

  ext::VersionInfo info{};
  ASSERT_TRUE(version(&info));
  EXPECT_EQ(info.version, ext::kInterfaceVersion);
  EXPECT_STREQ(info.description, "My Intraweb Application");

  Exchange first;
  EXPECT_EQ(Serve(proc, first), ext::kStatusSuccess);
  EXPECT_EQ(first.status, "200 OK");
  EXPECT_NE(first.headers.find("Cache-Control: no-store\r\n"), std::string::npos);
  EXPECT_NE(first.response.find("the natal charts of 330 full time astrologers "), std::string::npos);
  EXPECT_NE(first.response.find(">America</option>"), std::string::npos);  // the bundled atlas

  std::smatch m;
  // The form's action names the session, so the POST must go to this path to reach the form
  // created by the first GET.
  ASSERT_TRUE(std::regex_search(first.response, m, std::regex("action=\"(/EXEC/[0-9]+/[0-9a-f]{32})\"")));
  Exchange post;
  post.method = "POST";
  post.path = m[1].str();
  post.content_type = "application/x-www-form-urlencoded";
  post.body = "_event=IWComboBox2&IWComboBox2=0";
  EXPECT_EQ(Serve(proc, post), ext::kStatusSuccess);
  EXPECT_EQ(post.status, "200 OK");
  EXPECT_NE(post.response.find("<select class=\"c\" name=\"IWComboBox3\""), std::string::npos);

  Exchange stranger;
  // Shaped like a real action path, so the request gets as far as the session lookup and is turned
  // down there.
  stranger.path = "/EXEC/1/" + std::string(32, '0');
  Serve(proc, stranger);
  EXPECT_NE(stranger.response.find("Session not found. Session may have expired."), std::string::npos);

  // Must come before dlclose, which may unmap the code that terminate points to.
  EXPECT_TRUE(terminate(ext::kTerminateMustUnload));
  EXPECT_EQ(::dlclose(lib), 0);
  // The unload writes the portfolio list, present before or not.
  EXPECT_TRUE(std::filesystem::exists(program_dir / "Portfolio.pdl"));
  std::filesystem::remove_all(program_dir);
}

}  // namespace
