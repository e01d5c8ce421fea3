// Drawing the frame: the room composed through its effect and the fade, then the overlays in order.

#include "core/EngineImpl.h"
#include "core/FillRectangle.h"
#include "core/FrameResources.h"
#include "core/Shaders.h"
#include "services/Logger.h"
#include "world/AnimDrawable.h"
#include "world/LightingShader.h"
#include "world/Object.h"
#include "world/Room.h"

#include <bkf/RenderTarget.h>
#include <bkf/Sprite.h>
#include <bkf/View.h>

#include <algorithm>
#include <cmath>

namespace bk {

namespace {

// Draws one frame in two stages. drawRoom paints the room into four render textures held in
// FrameResources: the room at its screen size; the effect pass at target size with the overlay
// colour; the picture the fade starts from; and an upright copy of that picture. It then blends a
// pair of them through the fade shader onto the target, rotated about the view's centre.
// Engine::draw calls drawRoom first and stops there for a screenshot. Otherwise it adds the
// overlays that use the room's screen-size view, then restores the target's view for the icons,
// menus, pause and cursor. FrameResources is made on the first draw, its textures are remade when
// the target size changes, and the effect shader is rebuilt only when the room's effect number
// changes.
constexpr float Pi = 3.14159265f;

/// Draws the whole picture of a render texture (stored bottom row first) upright.
void drawTexture(bkf::RenderTarget& target, const bkf::RenderTexture& texture, const bkf::RenderStates& states)
{
    bkf::Sprite sprite(texture.getTexture());
    sprite.flipVertically();
    sprite.draw(target, states);
}

} // namespace

bkf::View Engine::Impl::viewOf(const glm::vec2& size)
{
    // drawRoom uses this view with the room's screen size for room drawing and with the target
    // size for compositing, so a room picture of any pixel size is stretched to the whole target.
    return bkf::View(bkf::Rect<float>({0.0f, 0.0f}, size));
}

FrameResources& Engine::Impl::getFrameResources()
{
    // Created on the first call; later frames reuse the same textures and shaders through this
    // pointer.
    if (pFrameResources == nullptr)
        pFrameResources = std::make_shared<FrameResources>();
    return *pFrameResources;
}

float Engine::Impl::getFadeValue() const
{
    if (fadeEffect.effect == FadeEffect::None)
        return 0.0f;
    // a fade without a duration is over at once
    if (fadeEffect.duration <= bkf::TimeSpan::Zero)
        return 1.0f;
    // The fade's progress is elapsed time over duration, so 0.5 s of a 2 s fade gives 0.25. Time
    // past the duration stays at 1.
    return std::clamp(fadeEffect.elapsed.getTotalSeconds() / fadeEffect.duration.getTotalSeconds(), 0.0f, 1.0f);
}

const bkf::Shader* Engine::Impl::prepareEffectShader()
{
    FrameResources& frame = getFrameResources();
    const int effect = pRoom->getEffect();
    // roomEffect holds the last effect number seen, so the fragment program is compiled only when
    // the number changes, not every frame.
    if (effect != roomEffect)
    {
        if (const char* fragment = Shaders::effectFragmentShaderCode(effect))
        {
            try
            {
                frame.effectShader.load(bkf::RenderTarget::VertexShaderSource, fragment);
            }
            catch (const std::exception& e)
            {
                logError("Cannot build the shader of the room effect {}: {}", effect, e.what());
            }
        }
        // Recorded even when the build threw, so a failing program is not rebuilt every frame; it
        // is tried again only after the effect number changes.
        roomEffect = effect;
    }
    // the room is drawn plain for effect 0, and for any effect while no effect program was ever built
    if (effect == 0 || frame.effectShader.getHandle() == 0)
        return nullptr;
    const bkf::Shader& shader = frame.effectShader;
    // Parameters are pushed every frame from the engine's current values; effect numbers other
    // than 1, 3 and 4 get none.
    switch (effect)
    {
    case 1:
        shader.setUniform("sepiaFlicker", engine.sepiaFlicker);
        shader.setUniformArray("RandomValue", engine.randomValues.data(), engine.randomValues.size());
        shader.setUniform("TimeLapse", engine.timeLapse);
        break;
    case 3:
        shader.setUniform("iGlobalTime", engine.time);
        shader.setUniform("iNoiseThreshold", engine.noiseThreshold);
        break;
    case 4:
        shader.setUniform("iGlobalTime", engine.time);
        shader.setUniform("iFade", engine.fade);
        shader.setUniform("wobbleIntensity", engine.wobbleIntensity);
        shader.setUniform("shadows", engine.shadows);
        shader.setUniform("midtones", engine.midtones);
        shader.setUniform("highlights", engine.highlights);
        break;
    default:
        break;
    }
    return &shader;
}

void Engine::Impl::drawRoom(bkf::RenderTarget& target)
{
    FrameResources& frame = getFrameResources();
    const glm::ivec2 targetSize = target.getSize();
    // A target with a zero side draws nothing, which also avoids making zero-sized render
    // textures.
    if (targetSize.x <= 0 || targetSize.y <= 0)
        return;
    // All four textures are remade together, so they always share the target's size;
    // texturesCreated counts every one made.
    if (frame.size != targetSize || frame.textures[0] == nullptr)
    {
        for (auto& texture : frame.textures)
        {
            texture = std::make_unique<bkf::RenderTexture>(targetSize);
            ++FrameResources::texturesCreated;
        }
        frame.size = targetSize;
    }
    if (!frame.fadeShaderTried)
    {
        // The flag is set before loading, so a fade program that fails to build is attempted once
        // only. Without it, the first texture is drawn with no blending.
        frame.fadeShaderTried = true;
        try
        {
            frame.fadeShader.load(bkf::RenderTarget::VertexShaderSource, Shaders::fadeFragmentShaderCode);
        }
        catch (const std::exception& e)
        {
            logError("Cannot build the fade shader: {}", e.what());
        }
    }
    bkf::RenderTexture& room = *frame.textures[0];
    bkf::RenderTexture& effect = *frame.textures[1];
    bkf::RenderTexture& fading = *frame.textures[2];
    bkf::RenderTexture& fadingCopy = *frame.textures[3];
    const glm::vec2 screenSize(getScreenSize());

    room.setView(viewOf(screenSize));
    room.clear(bkf::Colors::Black);
    // The room draws in its own screen-size coordinates, shifted by the camera's top-left corner.
    pRoom->draw(room, camera.getRect().min);
    room.display();

    effect.setView(viewOf(glm::vec2(targetSize)));
    effect.clear(bkf::Colors::Black);
    bkf::RenderStates effectStates;
    effectStates.shader = prepareEffectShader();
    // The effect pass stretches the room picture to target size through the effect shader, if any,
    // then covers it with the room's overlay colour.
    drawTexture(effect, room, effectStates);
    fillRectangle(effect, {}, {0.0f, 0.0f}, glm::vec2(targetSize), pRoom->getOverlayColor());
    effect.display();

    const float t = getFadeValue();
    fading.setView(viewOf(screenSize));
    fading.clear(bkf::Colors::Black);
    // Only a Wobble fade paints the previous room here; for every other fade this picture stays
    // black.
    if (fadeEffect.effect == FadeEffect::Wobble && fadeEffect.room != nullptr)
        fadeEffect.room->draw(fading, fadeEffect.cameraTopLeft);
    fading.display();
    fadingCopy.setView(viewOf(glm::vec2(targetSize)));
    fadingCopy.clear(bkf::Colors::Black);
    // The copy brings the fade picture to target size and to the same orientation as the effect
    // pass, so both textures line up in the blend.
    drawTexture(fadingCopy, fading, {});
    fadingCopy.display();

    // Without a fade, both inputs are the effect pass. Out keeps the effect pass first and uses
    // the fade picture as u_texture2. In and Wobble use the fade picture first and the effect pass
    // as u_texture2.
    const bkf::RenderTexture* pFirst = &effect;
    const bkf::RenderTexture* pSecond = &effect;
    if (fadeEffect.effect == FadeEffect::Out)
        pSecond = &fadingCopy;
    else if (fadeEffect.effect == FadeEffect::In || fadeEffect.effect == FadeEffect::Wobble)
        pFirst = &fadingCopy;

    bkf::RenderStates states;
    if (frame.fadeShader.getHandle() != 0)
    {
        frame.fadeShader.setUniform("u_texture2", pSecond->getTexture());
        frame.fadeShader.setUniform("u_fade", t);
        frame.fadeShader.setUniform("u_fadeToSep", fadeEffect.fadeToSepia ? 1 : 0);
        // sin(t·π) is 0 at the start and end of the fade and peaks halfway. For example, a
        // movement of 0.02 gives 0.02 at t = 0.5 and 0 at t = 1.
        frame.fadeShader.setUniform("u_movement", std::sin(t * Pi) * fadeEffect.movement);
        frame.fadeShader.setUniform("u_timer", fadeEffect.elapsed.getTotalSeconds());
        states.shader = &frame.fadeShader;
    }
    bkf::Sprite sprite(pFirst->getTexture());
    sprite.flipVertically();
    // Origin and position are both the centre of the target's view, so the room's rotation turns
    // the picture about that centre.
    const glm::vec2 half = target.getView().getSize() / 2.0f;
    sprite.getTransform().setOrigin(half);
    sprite.getTransform().setPosition(half);
    sprite.getTransform().setRotation(pRoom->getRotation());
    sprite.draw(target, states);
}

void Engine::Impl::drawHud(bkf::RenderTarget& target) const
{
    if (state == EngineState::Game)
        hud.draw(target, {});
}

void Engine::Impl::drawScreenSpace(const Object& object, bkf::RenderTarget& target, bkf::RenderStates states)
{
    // Only objects in screen space that have an animation are drawn here.
    if (object.getScreenSpace() != ScreenSpace::Screen || object.getAnimation() == nullptr)
        return;
    const bkf::View previousView = target.getView();
    target.setView(Impl::viewOf({1280.0f, 720.0f}));
    bkf::Transform transform = object.getTransform();
    const glm::vec2 position = transform.getPosition();
    // The object's y is measured upward, but the 1280 x 720 view runs downward, so y = 100 is
    // placed at 620.
    transform.setPosition({position.x, 720.0f - position.y});
    // The object's own transform is applied before the transform passed in with the states.
    states.transform = bkf::combineTransforms(transform.getTransform(), states.transform);
    AnimDrawable drawable;
    drawable.setAnim(object.getAnimation());
    drawable.setColor(object.getColor());
    drawable.draw(position, target, states);
    // The caller's view is restored so that later overlays are unaffected.
    target.setView(previousView);
}

void Engine::draw(bkf::RenderTarget& target, bool screenshot) const
{
    Impl& impl = *m_pImpl;
    // Without a current room, nothing at all is drawn, not even menus or the cursor.
    if (impl.pRoom == nullptr)
        return;
    impl.drawRoom(target);
    // A screenshot keeps the room alone, without dialog, HUD or cursor.
    if (screenshot)
        return;

    impl.dialogManager.draw(target, {});
    impl.drawHud(target);

    const bkf::View previousView = target.getView();
    // From here to the restore, overlays use the room's screen-size coordinates.
    target.setView(Impl::viewOf(glm::vec2(impl.getScreenSize())));
    impl.drawWalkboxes(target);
    impl.drawActorHotspot(target);
    for (const auto& object : impl.pRoom->getObjects())
    {
        impl.drawObjectHotspot(*object, target);
        impl.drawDebugHotspot(*object, target);
    }
    LightingShader& lighting = impl.pRoom->getLightingShader();
    // The room's own lighting shader is reset to no lights and white ambient, so screen-space
    // objects drawn with it appear unlit.
    lighting.setNumberLights(0);
    lighting.setAmbientColor(bkf::Colors::White);
    bkf::RenderStates lit;
    lit.shader = &lighting;
    for (const auto& object : impl.pRoom->getObjects())
        Impl::drawScreenSpace(*object, target, lit);
    impl.talkingState.draw(target, {});
    impl.pRoom->drawForeground(target, impl.camera.getRect().min);
    target.setView(previousView);

    // Actor icons appear only with no dialog running and the input on.
    if (impl.dialogManager.getState() == DialogState::None && impl.inputActive)
        impl.actorIcons.draw(target, {});
    if (impl.state == EngineState::Options)
        impl.optionsDialog.draw(target, {});
    else if (impl.state == EngineState::StartScreen)
        impl.startScreenDialog.draw(target, {});

    // Drawn last, so that these lie on top of every other layer.
    impl.drawPause(target);
    impl.drawCursor(target);
    impl.drawCursorText(target);
    impl.drawNoOverride(target);
}

} // namespace bk
