local nan = sqrt(-1)
local huge = 1e30
local values = [null, 0, -1, 7, 16, -16, 2147483648, -9223372036854775807, 0.5, nan, huge, -huge, "state1", "a.png",
    [], [1, "a", null, {}], [8, "icon_a", 3, "icon_b"], {}, { _id = 3000 }, { _id = 1000 }, fuzzDoor, fuzzLamp,
    fuzzJoe, fuzzRoom, function() {}]
local natives = [createObject, createTextObject, deleteObject, findObjectAt, isInventoryOnScreen, isObject,
    jiggleInventory, jiggleObject, loopObjectState, objectAlpha, objectAlphaTo, objectAt, objectBumperCycle,
    objectCenter, objectColor, objectDependentOn, objectFPS, objectHidden, objectHotspot, objectIcon, objectLit,
    objectMoveTo, objectOffset, objectOffsetTo, objectOwner, objectParallaxLayer, objectParent, objectPosX,
    objectPosY, objectRenderOffset, objectRoom, objectRotate, objectRotateTo, objectScale, objectScaleTo,
    objectScreenSpace, objectShader, objectSort, objectState, objectTouchable, objectUsePos, objectUsePosX,
    objectUsePosY, objectValidUsePos, objectValidVerb, pickupObject, pickupReplacementObject, playObjectState,
    popInventory, removeInventory, setDefaultObject, scale, shakeObject, stopObjectMotors]
foreach (i, native in natives)
{
    local a = values[i % values.len()]
    local b = values[(i * 7 + 3) % values.len()]
    try { native(fuzzLamp, a, b, a, b) } catch (e) {}
    try { native(a, b) } catch (e) {}
    try { native(fuzzDoor, b, a, nan, 0x303) } catch (e) {}
}
try { createObject([1, "a", null]) } catch (e) {}
try { createObject("sheet", [fuzzDoor, 2.5]) } catch (e) {}
try { objectIcon(fuzzLamp, [nan, "a", []]) } catch (e) {}
try { objectMoveTo(fuzzLamp, 1, 2, nan) } catch (e) {}
try { objectAlphaTo(fuzzJoe, 2.0, huge, LOOPING | SWING) } catch (e) {}
try { objectParent(fuzzDoor, fuzzLamp); objectParent(fuzzLamp, fuzzDoor); stopObjectMotors(fuzzDoor) } catch (e) {}
try { objectDependentOn(fuzzDoor, fuzzLamp, 1); objectDependentOn(fuzzLamp, fuzzDoor, 0) } catch (e) {}
try { pickupObject(fuzzLamp, fuzzAnn); pickupReplacementObject(fuzzDoor, fuzzLamp); deleteObject(fuzzDoor) } catch (e) {}
try { objectRotateTo(fuzzLamp, huge, 0.1, SWING); objectScaleTo(fuzzLamp, -huge, 0.0); shakeObject(fuzzJoe, nan) } catch (e) {}
try { findObjectAt(100, 50); setDefaultObject(fuzzLamp); setDefaultObject(values) } catch (e) {}
