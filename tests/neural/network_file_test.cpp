/*
 * Feeds binary network images to TNeuroNet, mostly from memory and in a few tests through a real
 * file, and checks both what is accepted and how damage is reported. An image starts as a
 * NetworkSpec that NetworkImage turns into bytes; the malformed cases change or cut one sound
 * network, so the offset of the fault is known beforehand. Loading supplies no input provider, so
 * tests that go on to Compute set Input after the load.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/numeric.h"
#include "neural/neuro_net.h"
#include "tests/fixtures/network_file_writer.h"
#include "tests/neural/test_inputs.h"

namespace natalfit::neural {
namespace {

using fixtures::Link;
using fixtures::NetworkImage;
using fixtures::NetworkSpec;
using fixtures::NeuronSpec;
using fixtures::NeuronWith;
using testing::ConstantInput;

// Two inputs, one hidden neuron, one output; record offsets: input 1 at 89, input 2 at 133,
// hidden at 177 (links from 221), output at 263 (link from 307); 328 bytes in all.
NetworkSpec SoundNetwork() {
  // The offsets follow from an 89-byte head and records of 44 bytes plus 21 for each link slot:
  // the hidden record ends at 177 + 44 + 2 x 21 = 263, the output record at 263 + 44 + 21 = 328.
  // Changing the number of neurons or links here shifts the offsets in the table below.
  NetworkSpec spec;
  // The first entry belongs to layer 2, since input neurons have no activation kind here; the
  // hidden layer gets 1 and the output layer 3.
  spec.ActivationKinds = {1, 3, 0, 0};
  spec.Inputs = {NeuronSpec{}, NeuronSpec{}};
  spec.Hidden = {NeuronWith({Link(1.0, 1, 1), Link(1.0, 1, 2)})};
  spec.Output = NeuronWith({Link(0.5, 2, 1)});
  return spec;
}

// The image is made when the test body calls make, not when the table is registered. The name
// becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
struct MalformedCase {
  const char* name;
  std::function<std::vector<std::byte>()> make;
  std::size_t offset;  // where the error is reported
};

// Counts in the spec can be set apart from the neurons and links it holds, which lets a change
// make the written fields contradict the records.
std::vector<std::byte> With(const std::function<void(NetworkSpec&)>& change) {
  NetworkSpec spec = SoundNetwork();
  change(spec);
  return NetworkImage(spec);
}

// A size below 328 cuts the image; a larger one would pad it with zero bytes instead.
std::vector<std::byte> CutTo(std::size_t size) {
  std::vector<std::byte> image = NetworkImage(SoundNetwork());
  image.resize(size);
  return image;
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// MalformedCase; without it a failing case would be printed as raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedFile : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedFile, IsRefusedNamingTheFileAndTheOffset) {
  const MalformedCase& c = GetParam();
  const ConstantInput input(1, 1.0);
  // The provider is set before the load so that the last check can tell whether a refused load
  // touched the pointer.
  TNeuroNet net(3, &input);
  try {
    net.LoadFromImage(c.make(), "model.NN1");
    FAIL() << "accepted";
  } catch (const foundation::FormatError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("model.NN1"), std::string::npos) << message;
    // The colon closes the number: without it an expected 89 would also match an offset such as
    // 891.
    EXPECT_NE(message.find("offset " + std::to_string(c.offset) + ":"), std::string::npos) << message;
  }
  // A refused file leaves the network as it was.
  EXPECT_EQ(net.LayerSize(1), 0);
  EXPECT_EQ(net.Input, &input);
}

// A bad field is reported at its own offset. In a record LinkCount is at +0 and Capacity at +4, so
// 177 and 181 for the hidden neuron; in a link SourceLayer is at +17 and SourceIndex at +19. A
// record head that does not fit is reported at its start: cut to 265, the output record has 2 of
// its 44 bytes, giving 263. Link slots that do not fit are reported at Capacity: cut to 327, 20 of
// 21 bytes remain, giving 263 + 4 = 267.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedFile,
    ::testing::Values(
        MalformedCase{"empty", [] { return CutTo(0); }, 0},
        MalformedCase{"cut_in_the_head", [] { return CutTo(88); }, 0},
        MalformedCase{"cut_before_the_records", [] { return CutTo(89); }, 89},
        MalformedCase{"cut_in_a_record_head", [] { return CutTo(265); }, 263},
        MalformedCase{"cut_in_the_links", [] { return CutTo(327); }, 267},
        MalformedCase{"negative_input_count", [] { return With([](NetworkSpec& s) { s.InputCount = -1; }); }, 81},
        MalformedCase{"oversized_input_count",
                      [] { return With([](NetworkSpec& s) { s.InputCount = kMaxLayerSize + 1; }); }, 81},
        MalformedCase{"negative_hidden_count", [] { return With([](NetworkSpec& s) { s.HiddenCount = -5; }); },
                      85},
        MalformedCase{"oversized_hidden_count",
                      [] { return With([](NetworkSpec& s) { s.HiddenCount = INT_MAX; }); }, 85},
        MalformedCase{"more_records_than_the_file_holds",
                      [] { return With([](NetworkSpec& s) { s.InputCount = kMaxLayerSize; }); }, 89},
        MalformedCase{"negative_capacity",
                      [] { return With([](NetworkSpec& s) { s.Hidden[0].Capacity = -1; }); }, 181},
        MalformedCase{"capacity_beyond_the_file",
                      [] { return With([](NetworkSpec& s) { s.Hidden[0].Capacity = INT_MAX; }); }, 181},
        MalformedCase{"negative_link_count",
                      [] { return With([](NetworkSpec& s) { s.Hidden[0].LinkCount = -1; }); }, 177},
        MalformedCase{"link_count_above_capacity",
                      [] {
                        return With([](NetworkSpec& s) {
                          s.Hidden[0].LinkCount = 2;
                          s.Hidden[0].Capacity = 1;
                          // Leaves one stored link to match Capacity 1, so LinkCount is the only
                          // field at odds with the record.
                          s.Hidden[0].Links.pop_back();
                        });
                      },
                      177},
        MalformedCase{"input_neuron_link_count_above_capacity",
                      [] { return With([](NetworkSpec& s) { s.Inputs[1].LinkCount = 1; }); }, 133},
        MalformedCase{"hidden_link_from_layer_0",
                      [] { return With([](NetworkSpec& s) { s.Hidden[0].Links[1].SourceLayer = 0; }); },
                      221 + 21 + 17},
        MalformedCase{"hidden_link_from_layer_4",
                      [] { return With([](NetworkSpec& s) { s.Hidden[0].Links[0].SourceLayer = 4; }); }, 221 + 17},
        MalformedCase{"hidden_link_from_input_0",
                      [] { return With([](NetworkSpec& s) { s.Hidden[0].Links[0].SourceIndex = 0; }); }, 221 + 19},
        MalformedCase{"hidden_link_from_input_beyond_the_layer",
                      [] { return With([](NetworkSpec& s) { s.Hidden[0].Links[1].SourceIndex = 3; }); },
                      221 + 21 + 19},
        MalformedCase{"output_link_from_hidden_beyond_the_layer",
                      [] { return With([](NetworkSpec& s) { s.Output.Links[0].SourceIndex = 2; }); }, 307 + 19},
        MalformedCase{"inactive_link_from_outside_the_network",
                      [] {
                        return With([](NetworkSpec& s) {
                          // Active 0 does not exempt a link from the source check: layer 9 is
                          // still reported, at 307 + 17 = 324.
                          s.Output.Links[0].Active = 0;
                          s.Output.Links[0].SourceLayer = 9;
                        });
                      },
                      307 + 17}),
    [](const ::testing::TestParamInfo<MalformedCase>& param) { return std::string(param.param.name); });

TEST(NetworkFile, WhatAPassNeverReadsIsNotChecked) {
  NetworkSpec spec = SoundNetwork();
  spec.Inputs[0].Links = {Link(1.0, 77, 9999)};  // layer-1 links are never followed
  spec.Output.Links.push_back(Link(1.0, 0, 0));  // beyond LinkCount
  // Set by hand because two links are stored: Capacity 2 makes the second one part of the record,
  // LinkCount 1 keeps it out of use.
  spec.Output.LinkCount = 1;
  spec.Output.Capacity = 2;
  std::vector<std::byte> image = NetworkImage(spec);
  image.resize(image.size() + 10);  // nothing after the last record is read
  TNeuroNet net;
  net.LoadFromImage(image, "model.NN1");
  const ConstantInput input(2, 1.0);
  // Must come before Compute, as the load leaves Input null. The net holds only the address, so
  // the provider has to stay alive while the net computes.
  net.Input = &input;
  std::vector<double> outputs;
  net.Compute(outputs);
  EXPECT_EQ(outputs.at(0), 0.5);  // hidden 0.25 x 2 + 0.5 = 1.0, output 0.5 x 1.0
}

TEST(NetworkFile, LoadsActivationsCountsAndNeuronFields) {
  NetworkSpec spec = SoundNetwork();
  // Four different values show that the entries land in layers 2 to 5 in order. 7 and 9 are kept
  // as read although a three-layer network has no layer 4 or 5.
  spec.ActivationKinds = {2, 0, 7, 9};
  // Output and NetInput are taken from the record as stored; loading does not recompute them from
  // the links.
  spec.Hidden[0].Output = 1.25;
  spec.Hidden[0].NetInput = -3.5;
  TNeuroNet net;
  net.LoadFromImage(NetworkImage(spec), "model.NN1");
  EXPECT_EQ(net.ActivationKind[2], 2);
  EXPECT_EQ(net.ActivationKind[3], 0);
  EXPECT_EQ(net.ActivationKind[4], 7);
  EXPECT_EQ(net.ActivationKind[5], 9);
  EXPECT_EQ(net.LayerCount(), 3);
  EXPECT_EQ(net.LayerSize(1), 2);
  EXPECT_EQ(net.LayerSize(2), 1);
  EXPECT_EQ(net.LayerSize(3), 1);
  const TNeuro& hidden = net.Neuron(2, 1);
  EXPECT_EQ(hidden.Output, 1.25);
  EXPECT_EQ(hidden.NetInput, -3.5);
  EXPECT_EQ(hidden.LinkCount, 2);
  EXPECT_EQ(hidden.Capacity, 2);
  EXPECT_EQ(+hidden.Links[1].SourceIndex, 2);
  EXPECT_EQ(net.Input, nullptr);
}

TEST(NetworkFile, TinyNetworkFileHasTheDocumentedSize) {
  // 89 for the head, 3 records of 44 and 2 links of 21: 89 + 132 + 42 = 263.
  EXPECT_EQ(NetworkImage(fixtures::TinyNetwork()).size(), 263u);
}

// Gives each test its own directory under the system's temporary path. The test name in the
// directory name keeps tests of this fixture apart, and TearDown removes the directory with its
// contents even after a failed assertion.
class NetworkFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("natalfit_network_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(NetworkFileOnDisk, LoadsAFile) {
  const auto path = dir_ / "tiny.NN1";
  fixtures::WriteFile(path, NetworkImage(fixtures::TinyNetwork()));
  TNeuroNet net;
  net.LoadFromFile(path);
  const ConstantInput input(1, 1.0);
  net.Input = &input;
  std::vector<double> outputs;
  net.Compute(outputs);
  // Exact comparison is fine here, since 0.375 is 3/8 and has an exact binary form.
  EXPECT_EQ(outputs, std::vector<double>{0.375});
}

TEST_F(NetworkFileOnDisk, MissingFileIsAnIoErrorNamingIt) {
  TNeuroNet net;
  try {
    // SetUp creates the directory but not this file, so the load fails on the file and not on its
    // parent.
    net.LoadFromFile(dir_ / "absent.NN1");
    FAIL() << "accepted";
  } catch (const foundation::IoError& e) {
    EXPECT_NE(std::string(e.what()).find("absent.NN1"), std::string::npos) << e.what();
  }
  EXPECT_EQ(net.LayerSize(1), 0);
}

TEST_F(NetworkFileOnDisk, DirectoryIsAnIoErrorNamingIt) {
  TNeuroNet net;
  try {
    // The path exists but is no regular file. On Linux opening a directory for reading can succeed
    // and only the read fail, so this must still end as an IoError and not as a format error about
    // an empty image.
    net.LoadFromFile(dir_);
    FAIL() << "accepted";
  } catch (const foundation::IoError& e) {
    EXPECT_NE(std::string(e.what()).find(dir_.string()), std::string::npos) << e.what();
  }
}

TEST_F(NetworkFileOnDisk, MalformedFileOnDiskNamesThePath) {
  const auto path = dir_ / "short.NN1";
  std::vector<std::byte> image = NetworkImage(fixtures::TinyNetwork());
  // Leaves the head whole and 11 bytes of the first 44-byte record, hence offset 89 below.
  image.resize(100);
  fixtures::WriteFile(path, image);
  TNeuroNet net;
  try {
    net.LoadFromFile(path);
    FAIL() << "accepted";
  } catch (const foundation::FormatError& e) {
    // Stricter than the table test: the full path must stand directly before the offset.
    EXPECT_NE(std::string(e.what()).find(path.string() + ": offset 89:"), std::string::npos) << e.what();
  }
}

// The link sums are those of the fully connected network the loader builds before it reads the
// neuron records (inputs, inputs x hidden, hidden), not a count of the file's links.
TEST(NetworkFile, LinkSumsAreTheFullConnectionCounts) {
  NetworkSpec spec;
  // The link counts differ from full connection on purpose: the records hold 2, 1 and 1 links by
  // layer, while the expected sums are 3, 3 x 2 = 6 and 2.
  spec.Inputs = {NeuronSpec{}, NeuronSpec{}, NeuronWith({Link(1.0, 1, 1), Link(1.0, 1, 1)})};
  spec.Hidden = {NeuronWith({Link(1.0, 1, 1)}), NeuronSpec{}};
  spec.Output = NeuronWith({Link(0.5, 2, 1)});
  TNeuroNet net;
  net.LoadFromImage(NetworkImage(spec), "model.NN1");
  // Entry 0 is a filler so that the layer number indexes the array directly; layers 4 and 5 lie
  // beyond the three in use and must read 0.
  const int want[] = {0, 3, 6, 2, 0, 0};
  for (int layer = 1; layer <= 5; ++layer) EXPECT_EQ(net.LinkSum(layer), want[layer]) << layer;
}

}  // namespace
}  // namespace natalfit::neural
