/*
 * Checks that `bk::ResourceManager` loads textures, sprite sheets and fonts from files in a scoped
 * working folder, caches each result, and reports failures. `write` places a file in that folder.
 * The tests then show that a cached item is served after its file is deleted, and that a failed
 * load caches nothing. A badly decoded image, by contrast, is cached empty and logged once.
 */
#include "world/QZFont.h"
#include "world/ResourceManager.h"
#include "world/SpriteSheet.h"
#include "world/Text.h"

#include "FontFixture.h"
#include "GlTestContext.h"
#include "PackWriter.h"
#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"
#include "SpriteSheetFixture.h"

#include "core/DebugFeatures.h"
#include "services/EngineSettings.h"

#include <bkf/FntFont.h>
#include <bkf/Image.h>
#include <bkf/RenderTexture.h>
#include <bkf/Texture.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using brelk::testing::PackWriter;
using brelk::testing::SpriteSheetWriter;

class ResourceManagerGl : public brelk::testing::GlTest
{
protected:
    // `EngineSettings` is installed before the resource manager. A test that writes a `.qzpack`
    // file calls its `loadPacks` itself.
    void SetUp() override
    {
        GlTest::SetUp();
        m_services.install<bk::EngineSettings>();
        m_resources = &m_services.install<bk::ResourceManager>();
    }

    void write(const std::string& name, const std::string& bytes)
    {
        PackWriter::writeFile(m_folder.path() / name, bytes);
    }

    // Declared before `m_services`, so the services, and the resource manager with them, are
    // destroyed before the working folder goes away.
    brelk::testing::ScopedWorkingDirectory m_folder;
    brelk::testing::ScopedServices m_services;
    bk::ResourceManager* m_resources{};
};

TEST_F(ResourceManagerGl, ATextureIsReadOnceAndServedAfterItsFileIsGone)
{
    write("Red.png", SpriteSheetWriter::solidPng({3, 2}, {255, 0, 0, 255}));
    const auto first = m_resources->getTexture("Red.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getSize(), glm::ivec2(3, 2));
    // Deleting the file proves the second `getTexture` is answered from the cache and not from
    // disk.
    std::filesystem::remove(m_folder.path() / "Red.png");
    EXPECT_EQ(m_resources->getTexture("Red.png"), first);
    const auto& entry = m_resources->getTextureMap().at("Red.png");
    EXPECT_EQ(entry.texture, first);
    EXPECT_GT(entry.size, 0u);
    EXPECT_NE(m_services.logText().find("Load texture Red.png"), std::string::npos);
}

TEST_F(ResourceManagerGl, AMissingTextureThrowsAndCachesNothing)
{
    try {
        (void)m_resources->getTexture("Missing.png");
        FAIL() << "a missing texture loads";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "File 'Missing.png' not found in qzpack files.");
    }
    // A failed lookup adds no entry, so writing the file afterwards makes the same name load.
    EXPECT_TRUE(m_resources->getTextureMap().empty());
    EXPECT_EQ(m_resources->tryGetTexture("Missing.png"), nullptr);
    write("Missing.png", SpriteSheetWriter::solidPng({1, 1}, {0, 0, 0, 255}));
    EXPECT_TRUE(m_resources->getTexture("Missing.png"));
}

TEST_F(ResourceManagerGl, AnImageThatDoesNotDecodeIsLoggedOnceAndServedEmpty)
{
    write("Broken.png", "not an image");
    // An undecodable image still yields a texture object, of size 0 × 0. The same object is
    // returned on the next call.
    const auto texture = m_resources->getTexture("Broken.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getSize(), glm::ivec2(0, 0));
    EXPECT_EQ(m_resources->getTexture("Broken.png"), texture);
    const std::string log = m_services.logText();
    const auto first = log.find("Fail to load texture Broken.png");
    ASSERT_NE(first, std::string::npos);
    // Searching again from just past the first hit proves the failure is logged only once, even
    // after two requests.
    EXPECT_EQ(log.find("Fail to load texture Broken.png", first + 1), std::string::npos);
}

TEST_F(ResourceManagerGl, ASheetsTextureIsTheCachedTextureOfItsImage)
{
    SpriteSheetWriter writer;
    writer.add("a", 2, 2, {0, 255, 0, 255});
    writer.write(m_folder.path(), "GameSheet");
    const bk::SpriteSheet& sheet = m_resources->getSpriteSheet("GameSheet");
    // The sheet holds the same texture object the cache returns for "GameSheet.png", not a second
    // copy.
    EXPECT_EQ(sheet.getTexture(), m_resources->getTexture("GameSheet.png"));
}

TEST_F(ResourceManagerGl, AGameFontIsReadOnceWithItsImage)
{
    SpriteSheetWriter writer;
    writer.addGlyph(32, 4, 8, {6, 8}, {0, 0}).addGlyph(65, 5, 8, {10, 8}, {2, 0});
    PackWriter pack;
    writer.addTo(pack, "FontModernSheet");
    pack.write(m_folder.path() / "Fonts.qzpack");
    // Packs are read only when `loadPacks` is called, so this must come after the pack file is
    // written.
    bk::Locator<bk::EngineSettings>::get()->loadPacks();

    bk::QZFont& font = m_resources->getFont("FontModernSheet");
    EXPECT_FLOAT_EQ(font.getGlyph('A').advance, 4.0f);
    EXPECT_EQ(font.getTexture(0), m_resources->getTexture("FontModernSheet.png"));
    // Same address on repeat lookups: the font is built once and kept.
    EXPECT_EQ(&m_resources->getFont("FontModernSheet"), &font);
    EXPECT_EQ(m_resources->tryGetFont("FontModernSheet"), &font);
}

TEST_F(ResourceManagerGl, AGameFontWithABadFrameNameIsRefusedAndNotCached)
{
    write("Bad.json", R"({"frames": {"x": {}}})");
    write("Bad.png", SpriteSheetWriter::solidPng({1, 1}, {0, 0, 0, 255}));
    // A refused font is not cached, so `tryGetFont` gives null. A name with no files throws the
    // broader `std::logic_error` instead.
    EXPECT_THROW((void)m_resources->getFont("Bad"), std::invalid_argument);
    EXPECT_EQ(m_resources->tryGetFont("Bad"), nullptr);
    EXPECT_THROW((void)m_resources->getFont("Absent"), std::logic_error);
}

TEST_F(ResourceManagerGl, AFntFontLoadsItsPagesIntoTheTextureCache)
{
    write("UIFont.fnt", "info face=\"x\" size=8\ncommon lineHeight=8 base=6 scaleW=4 scaleH=4 pages=1\n"
                        "page id=0 file=\"UIFont.png\"\nchars count=1\n"
                        "char id=65 x=0 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=0\n");
    write("UIFont.png", SpriteSheetWriter::solidPng({4, 4}, {255, 255, 255, 255}));
    bkf::FntFont& font = m_resources->getFntFont("UIFont.fnt");
    // `xadvance=3` in the font text becomes the glyph's advance.
    EXPECT_FLOAT_EQ(font.getGlyph('A').advance, 3.0f);
    // The `.fnt` page file goes through the shared texture cache, so the cache returns the same
    // object.
    EXPECT_EQ(font.getTexture(0), m_resources->getTexture("UIFont.png"));
    EXPECT_EQ(&m_resources->getFntFont("UIFont.fnt"), &font);
}

TEST_F(ResourceManagerGl, TextCopiesTheBoundsSwitchWhenBuilt)
{
    bkf::FntFont font;
    font.loadFromFile(brelk::testing::writeFixtureFont(m_folder.path()).fnt);
    // Copies the prototype text, so the copy has to carry the bounds switch. It then draws "A" and
    // counts pixels whose red channel is above 0.
    const auto litPixels = [&font](const bk::Text& prototype) {
        bk::Text text = prototype;
        text.setFont(font);
        text.setWideString(L"A");
        text.getTransform().setPosition({8.0f, 8.0f});
        bkf::RenderTexture target({32, 32});
        target.clear(bkf::Colors::Black);
        text.draw(target, {});
        const bkf::Image image = target.captureFramebuffer(target.getHandle());
        int count = 0;
        for (unsigned y = 0; y < 32; ++y)
            for (unsigned x = 0; x < 32; ++x)
                count += brelk::testing::glPixel(image, x, y)[0] > 0 ? 1 : 0;
        return count;
    };
    bk::DebugFeatures::showTextBounds = true;
    const bk::Text shown;
    // The switch is false again before either text draws. So any extra lit pixels in `shown` can
    // only come from its construction. This also leaves the switch off for later tests.
    bk::DebugFeatures::showTextBounds = false;
    const bk::Text hidden;
    // the switch is copied when the text is built, not read when it draws
    EXPECT_GT(litPixels(shown), litPixels(hidden));
}

} // namespace
