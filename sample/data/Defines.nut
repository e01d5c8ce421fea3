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

// Where the player appears in each room (room coordinates, y upwards)
const WORKSHOP_SPAWN_X = 120
const WORKSHOP_SPAWN_Y = 30
const QUAY_SPAWN_X = 60
const QUAY_SPAWN_Y = 20

// The costumes' frames are 48 pixels high with the feet at the bottom: each actor is drawn (and picked
// by the mouse) half a frame above its position, and its lines show above its head.
const ACTOR_RENDER_OFFSET_Y = 24
const ACTOR_TALK_OFFSET_Y = 66
// The ferryman's position is the spot where the player stands to talk to him (a walk to an actor ends
// on its position); he is drawn a step to the right of it, facing her.
const ODO_X = 180
const ODO_Y = 35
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
