// The compiled-in context: the one control window, the policy, the update section, the package
// information and the default icon.
#include <gtest/gtest.h>

#include "context_config.h"
#include "core_app.h"
#include "generated.h"

namespace murel {
namespace {

shell::Context product_context() { return build_context(test::test_settings(), generated::embedded_pages()); }

TEST(Context, HoldsOneControlWindowWithItsFixedGeometry) {
  const shell::Context context = product_context();
  ASSERT_EQ(context.config.windows.size(), 1u);
  const shell::WindowConfig& window = context.config.windows[0];
  EXPECT_EQ(window.label, "control");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Murel");
  EXPECT_EQ(window.width, 440);
  EXPECT_EQ(window.height, 520);
  EXPECT_EQ(window.min_width, 360);
  EXPECT_EQ(window.min_height, 420);
  EXPECT_FALSE(window.max_width.has_value());
  EXPECT_FALSE(window.max_height.has_value());
  EXPECT_FALSE(window.center);
  EXPECT_TRUE(window.visible && window.focus && window.resizable && window.closable && window.decorations);
}

TEST(Context, CarriesIdentityPolicyAndUpdateSection) {
  const shell::Context context = product_context();
  EXPECT_EQ(context.config.product_name, "Murel");
  EXPECT_EQ(context.config.version, kAppVersion);
  EXPECT_EQ(context.config.identifier, "org.murel.desktop");
  EXPECT_EQ(context.config.security.csp, kContentSecurityPolicy);

  ASSERT_EQ(context.config.plugins.size(), 1u);
  EXPECT_EQ(
      context.config.plugins.at("updater").dump(),
      R"({"endpoints":["https://updates.murel-financas.example.com/stable/{{target}}/{{arch}}/latest.json"],)"
      R"("pubkey":")" +
          std::string(test::kUpdatePubkey) + R"(","windows":{"installMode":"passive"}})");
}

TEST(Context, PackageVersionIsParsedAsSemanticVersion) {
  const shell::PackageInfo package = product_context().package;
  EXPECT_EQ(package.name, "Murel");
  EXPECT_EQ(package.package_name, "murel-desktop");
  EXPECT_EQ(package.authors, "");
  EXPECT_EQ(package.description, "");
  EXPECT_EQ(package.version.to_string(), kAppVersion);
  EXPECT_TRUE(package.version.pre_release.empty() && package.version.build.empty());
}

TEST(Context, DefaultIconIsABlueRoundedSquareWithAWhiteLetter) {
  const shell::Icon icon = product_context().default_icon;
  ASSERT_EQ(icon.width, 32u);
  ASSERT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  const auto pixel = [&](int x, int y) {
    const uint8_t* p = &icon.rgba[(y * 32 + x) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) EXPECT_EQ(pixel(x, y)[3], 0);
  EXPECT_EQ(pixel(3, 16), (std::vector<int>{0x36, 0x58, 0x6b, 255}));   // left of the letter
  EXPECT_EQ(pixel(16, 28), (std::vector<int>{0x36, 0x58, 0x6b, 255}));  // below it
  EXPECT_EQ(pixel(9, 16), (std::vector<int>{255, 255, 255, 255}));      // its left stroke
  EXPECT_EQ(pixel(22, 16), (std::vector<int>{255, 255, 255, 255}));     // its right stroke
}

}  // namespace
}  // namespace murel
