// The object pack's natives that load textures: text objects in a ".fnt" font and objects showing one
// whole image, on the entity scene.

#include <EntityScene.h>
#include <GlTestContext.h>
#include <NativeCases.h>

#include <world/Animation.h>
#include <world/Object.h>
#include <world/Room.h>
#include <world/TextObject.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace brelk::testing {
namespace {

// Each test gets a fresh EntityScene whose kitchen receives the objects the natives make; the
// comma expression makes sure the GL context exists before the scene is built.
class ObjectPackGlTest : public GlTest
{
protected:
    /// The text object the last snippet made (the kitchen's last object).
    bk::TextObject& lastText()
    {
        // The snippets append to the kitchen, so the newest object is at the back; a wrong type
        // throws, so the test fails with a message instead of going on with a null pointer.
        auto* text = dynamic_cast<bk::TextObject*>(scene.kitchen.getObjects().back().get());
        if (text == nullptr)
            throw std::logic_error("the kitchen's last object is no text object");
        return *text;
    }

    /// The GL context comes first: the scene's fonts and images become textures.
    EntityScene scene{(GlTestContext::ensure(), EngineTestOptions{})};
};

TEST_F(ObjectPackGlTest, TextObjectsSplitTheirAlignmentIntoFlagsAndWidth)
{
    struct Row
    {
        std::string alignment;
        int flags;
        int maxWidth;
    };
    // The numeric part of the alignment becomes maxWidth, with 250.7 cut to 250 and 0x100000000
    // read as 0, and LESS_SPACING leaves no mark in either field.
    const Row rows[] = {
        {"", bk::TextObject::AlignLeft, 0},
        {", ALIGN_CENTER | 400", bk::TextObject::AlignCenter, 400},
        {", ALIGN_LEFT | ALIGN_TOP", bk::TextObject::AlignLeft | bk::TextObject::AlignTop, 0},
        {", ALIGN_RIGHT | ALIGN_BOTTOM", bk::TextObject::AlignRight | bk::TextObject::AlignBottom, 0},
        {", ALIGN_CENTER | ALIGN_BOTTOM", bk::TextObject::AlignCenter | bk::TextObject::AlignTop, 0},
        {", ALIGN_LEFT | ALIGN_BOTTOM | LESS_SPACING | 0xFFFFF", bk::TextObject::AlignLeft | bk::TextObject::AlignBottom,
         0xFFFFF},
        {", ALIGN_LEFT | ALIGN_RIGHT", bk::TextObject::AlignLeft | bk::TextObject::AlignTop, 0},
        {", 0", bk::TextObject::AlignLeft | bk::TextObject::AlignTop, 0},
        {", 250.7", bk::TextObject::AlignLeft | bk::TextObject::AlignTop, 250},
        {", ALIGN_RIGHT | 0x100000000", bk::TextObject::AlignRight | bk::TextObject::AlignTop, 0},
    };
    for (const Row& row : rows)
    {
        const std::string call = "createTextObject(\"SceneFont\", \"Hello\"" + row.alignment + ")";
        SCOPED_TRACE(call);
        // Each call must yield an object the script recognises before the C++ side is inspected.
        ASSERT_EQ(NativeCases::evaluate("isObject(" + call + ")"), "true");
        bk::TextObject& text = lastText();
        EXPECT_EQ(text.alignment, row.flags);
        EXPECT_EQ(text.maxWidth, row.maxWidth);
        EXPECT_EQ(text.getText(), "Hello");
        EXPECT_EQ(text.getRoom(), &scene.kitchen);
        // Every text object made here lands in the kitchen and is temporary.
        EXPECT_TRUE(text.isTemporary());
    }
}

TEST_F(ObjectPackGlTest, ATextObjectExistsBeforeItsTextAndAlignmentAreRead)
{
    const std::size_t before = scene.kitchen.getObjects().size();
    // The text object is made once the font name is read, so a failure on the text or on the
    // alignment still leaves an object behind, while a bad font name leaves none: three objects
    // from four calls.
    scene.cases.run({
        {"createTextObject(\"SceneFont\", 5)", "error: failed to get text"},
        {"createTextObject(\"SceneFont\", \"kept\", \"left\")", "error: failed to get alignment"},
        {"createTextObject(\"Scene\", \"found\") != null", "true"}, // "SceneFont.fnt" when "Scene.fnt" is missing
        {"createTextObject([], \"x\")", "error: failed to get fontName"},
    });
    ASSERT_EQ(scene.kitchen.getObjects().size(), before + 3);
    EXPECT_EQ(lastText().getText(), "found");
    const auto& objects = scene.kitchen.getObjects();
    // The second call's object, made before its alignment failed, keeps its text.
    auto* kept = dynamic_cast<bk::TextObject*>(objects[before + 1].get());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getText(), "kept");
    EXPECT_EQ(kept->alignment, bk::TextObject::AlignLeft) << "the text object keeps its defaults";
}

TEST_F(ObjectPackGlTest, AMissingFontIsAScriptErrorAndMakesNothing)
{
    const std::size_t before = scene.kitchen.getObjects().size();
    const std::string result = NativeCases::evaluate("createTextObject(\"NoSuch\", \"x\")");
    // rfind from position 0 tests that the result starts with "error: ".
    EXPECT_EQ(result.rfind("error: ", 0), 0u) << result;
    // The message names NoSuchFont.fnt, the given name with Font.fnt appended, as the file looked
    // for.
    EXPECT_NE(result.find("NoSuchFont.fnt"), std::string::npos) << result;
    EXPECT_EQ(scene.kitchen.getObjects().size(), before);
}

TEST_F(ObjectPackGlTest, ANameWithADotMakesAnObjectOfThatOneImage)
{
    // The sheet name is ignored once the object name has a dot, and the object starts in state 0.
    scene.cases.run({
        {"local o = createObject(\"IgnoredSheet\", \"SceneFont.whatever\"); return objectState(o)", "0"},
    });
    const bk::Object& made = *scene.kitchen.getObjects().back();
    ASSERT_NE(made.getAnimation(), nullptr);
    EXPECT_EQ(made.getAnimation()->name, "state0");
    EXPECT_EQ(made.getAnimation()->texture, "SceneFont.png") << "the part before the dot names the image";
    // The whole image is a single frame.
    ASSERT_EQ(made.getAnimation()->frames.size(), 1u);

    const std::size_t before = scene.kitchen.getObjects().size();
    const std::string result = NativeCases::evaluate("createObject(\"KitchenSheet\", \"NoImage.png\")");
    EXPECT_EQ(result.rfind("error: ", 0), 0u) << result;
    // A missing image is a script error and adds no object.
    EXPECT_EQ(scene.kitchen.getObjects().size(), before);
}

} // namespace
} // namespace brelk::testing
