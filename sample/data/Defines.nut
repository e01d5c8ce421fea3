// The Lamplighter's Errand: a small sample game for the Brelk engine.
// Defines.nut runs first at boot: the game's state, colours and helpers used by every room.

// Everything that changes during play lives in this one table: savegames keep the table "g".
g <- {
    easy_mode = false
    oilcanTaken = false
    winchOiled = false
    doorOpen = false
    metOdo = false
    warnedAboutPlanks = false
    finished = false
}

// Where the player appears in each room (room coordinates, y upwards). The verb panel covers the bottom
// 170 screen pixels, about 43 room pixels: every floor, standing spot and use position lies above y 48
// and inside the screen, so nobody stands behind the verbs or the inventory.
const WORKSHOP_SPAWN_X = 110
const WORKSHOP_SPAWN_Y = 62
// inside the workshop's door, where she comes back in from the quay
const WORKSHOP_DOOR_X = 284
const WORKSHOP_DOOR_Y = 84
// in front of the quay's door, where she steps out of the workshop
const QUAY_SPAWN_X = 52
const QUAY_SPAWN_Y = 82

// The costumes' frames are 48 pixels high with the feet at the bottom: each actor is drawn (and picked
// by the mouse) half a frame above its position. The engine places spoken text at the position plus the
// talk offset plus the render offset (both count), so the talk offset only adds what is left to the top
// of the head and a small gap: the text ends just above the head.
const ACTOR_RENDER_OFFSET_Y = 24
const ACTOR_TALK_OFFSET_Y = 20
// The ferryman's position is the spot where the player stands to talk to him (a walk to an actor ends
// on its position); he is drawn a step to the right of it, facing her.
const ODO_X = 222
const ODO_Y = 70
const ODO_RENDER_OFFSET_X = 35

// Talk colours (0xRRGGBB)
const WREN_TALK_COLOR = 0xB8F0A0
const ODO_TALK_COLOR = 0xA0C8F8

// The verb bar's colours for the player's slot
verbColors <- {
    sentence = 0xFFFFFF
    verbNormal = 0xC8A060
    verbNormalTint = 0x806040
    verbHighlight = 0xFFE8A0
    verbHighlightTint = 0xFFD060
    inventoryFrame = 0xC8A060
    inventoryBackground = 0x3A2818
}

include("Verbs.nut")

// Says the lines one after the other and waits until the speaker is done.
function say(actor, ...)
{
    foreach (line in vargv)
    {
        sayLine(actor, line)
        breakwhiletalking(actor)
    }
}

// The answer when a verb does nothing for a thing.
function nothingHappens()
{
    sayLine(wren, "@20012")
}

// A picked-up object stays in its room's list of objects, and so it would still be drawn where it lay:
// the engine calls onPickup for every pick-up, which hides it there. In the inventory a click without a
// verb looks at it instead of picking it up again. (The engine also calls onPickup after every "pick up"
// whose verb function ran, whether or not it picked anything up: only what the actor now holds is hidden.)
function onPickup(item, actor)
{
    if (objectOwner(item) != actor)
        return
    objectHidden(item, YES)
    item.defaultVerb <- VERB_LOOKAT
}

// The answers for every verb that a thing has no function of its own for: the engine asks the default
// object, with the thing (and the second thing of "use ... on", if any).
defaultAnswers <- {
    verbWalkTo = function(thing, other) {}
    verbLookAt = function(thing, other) { sayLine(wren, "@20021") }
    verbPickup = function(thing, other) { sayLine(wren, "@20010") }
    verbOpen = function(thing, other) { sayLine(wren, "@20014") }
    verbClose = function(thing, other) { sayLine(wren, "@20015") }
    verbPush = function(thing, other) { sayLine(wren, "@20016") }
    verbPull = function(thing, other) { sayLine(wren, "@20016") }
    verbUse = function(thing, other) { sayLine(wren, "@20011") }
    verbGive = function(thing, other) { sayLine(wren, "@20011") }
    verbTalkTo = function(thing, other) { sayLine(wren, "@20017") }
    verbCantReach = function(thing, other) { sayLine(wren, "@20020") }
}
setDefaultObject(defaultAnswers)

// Some clicks never reach a verb function: under the mouse an actor takes only walk to, talk to and
// give, an object only talk to when it can talk, and give starts only with an item the player carries.
// The engine still calls onObjectClick for them, and the answer is given here. "Use ... on" and
// "give ... to" take two clicks: the first thing is remembered from its click until another verb is
// chosen, so that the second click (which runs the verb) is told apart.
firstOfTwo <- null

function onVerbClick()
{
    firstOfTwo = null
}

function flagsOf(thing)
{
    return "flags" in thing ? thing.flags : 0
}

function onObjectClick(thing)
{
    local verb = activeVerb()
    if (verb == VERB_USE || verb == VERB_GIVE)
    {
        if (firstOfTwo != null)
        {
            if (thing != firstOfTwo && verb == VERB_GIVE && !(flagsOf(thing) & GIVEABLE))
                sayLine(wren, "@20019")
            return
        }
        if (isActor(thing))
            sayLine(wren, verb == VERB_GIVE ? "@20018" : "@20013")
        else if (verb == VERB_GIVE && objectOwner(thing) != wren)
            sayLine(wren, "@20018")
        else if (verb == VERB_GIVE || (flagsOf(thing) & (USE_WITH | USE_ON | USE_IN)))
            firstOfTwo = thing
        return
    }
    if (isActor(thing))
    {
        if (verb != VERB_WALKTO && verb != VERB_TALKTO)
            sayLine(wren, "@20013")
    }
    else if (verb == VERB_TALKTO && !(flagsOf(thing) & TALKABLE))
        sayLine(wren, "@20017")
}
