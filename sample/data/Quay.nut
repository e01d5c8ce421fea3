// The quay at dusk: the ferryman Odo, a rusty winch for the gangway, a lantern and the loose planks at the
// end of the pier. Actors grow smaller towards the sea.

Quay <- {
    background = "Quay"

    enter = function()
    {
        inputVerbs(ON)
        // the dusk, which lit things (the actors) take; the quay's picture and props are drawn as painted
        setAmbientLight(0xB0A0C0)
        // Leaving a room puts out its lights: the lantern's is lit at every entering. A light as it is made
        // shines nowhere, so each of its parts is set: all round (the whole circle, with no fading towards
        // the cone's edge), full at the lamp, half at 60 pixels (the half radius is a share of the cut-off
        // radius) and nothing from 120 pixels on.
        quayLight = createLight(0xFFFFD878, 191, 124)
        lightConeAngle(quayLight, 360.0)
        lightConeFalloff(quayLight, 1.0)
        lightHalfRadius(quayLight, 0.5)
        lightCutOffRadius(quayLight, 120.0)
        objectState(winch, g.winchOiled ? 2 : 0)
        objectState(gangway, g.winchOiled ? 1 : 0)
        loopSound(seaWaves, -1, 1.0)
        actorAt(odo, Quay, ODO_X, ODO_Y)
        actorFace(odo, FACE_LEFT)
        addTrigger(pierEnd, function() {
            if (!g.warnedAboutPlanks)
            {
                g.warnedAboutPlanks = true
                sayLine(wren, "@20107")
            }
        })
    }
    exit = function()
    {
        fadeOutSound(seaWaves, 0.5)
        removeTrigger(pierEnd)
    }

    quayDoor = {
        name = "@31020"
        flags = DOOR_LEFT
        verbWalkTo = function() { enterWorkshop(true) }
        verbOpen = function() { enterWorkshop(true) }
        verbLookAt = function() { sayLine(wren, "@20007") }
    }

    winch = {
        name = "@31021"
        verbLookAt = function() { sayLine(wren, g.winchOiled ? "@20104" : "@20101") }
        verbPush = function() { if (!g.winchOiled) sayLine(wren, "@20102") else nothingHappens() }
        verbPull = function() { if (!g.winchOiled) sayLine(wren, "@20102") else nothingHappens() }
        verbUse = function() { if (!g.winchOiled) sayLine(wren, "@20103") else nothingHappens() }
    }

    gangway = {
        name = "@31022"
        verbLookAt = function() { sayLine(wren, g.winchOiled ? "@20108" : "@20111") }
        verbWalkTo = function() { if (g.winchOiled) boardTheFerry() else sayLine(wren, "@20111") }
        verbUse = function() { verbWalkTo() }
    }

    quayLantern = {
        name = "@31023"
        verbLookAt = function() { sayLine(wren, "@20105") }
    }

    ferry = {
        name = "@31024"
        flags = FAR_LOOK
        verbLookAt = function() { sayLine(wren, "@20106") }
    }
}
defineRoom(Quay)

// the lantern's light, lit when the quay is entered
quayLight <- null

function enterQuay()
{
    cameraInRoom(Quay)
    actorAt(wren, Quay, QUAY_SPAWN_X, QUAY_SPAWN_Y)
    actorFace(wren, FACE_RIGHT)
    // the game keeps itself in slot 1 whenever the player arrives on the quay
    exCommand(EX_AUTOSAVE)
}

// The cutscene: the oil frees the winch, which lowers the gangway.
function oilTheWinch()
{
    if (g.winchOiled) return
    cutscene(function() {
        actorFace(wren, FACE_RIGHT)
        playObjectState(winch, 1)
        breakwhileanimating(winch)
        g.winchOiled = true
        objectState(winch, 2)
        objectState(gangway, 1)
        removeInventory(oilcan)
        say(wren, "@20104")
        say(odo, "@20232")
    })
}

// The ending: aboard the ferry to the beacon. Wren stands at the foot of the gangway; the cutscene sees
// her aboard and fades the quay out. The end comes once the cutscene is over: when a cutscene ends the
// camera follows the current actor again, which would bring back the quay with Wren hidden. A verb
// function runs outside any script thread, where cutscene() cannot wait, so the ending runs in a thread
// of its own: cutscene() holds it until the cutscene has ended.
function boardTheFerry()
{
    startthread(function() {
        cutscene(function() {
            say(odo, "@20109")
            actorHidden(wren, YES)
            roomFade(FADE_OUT, 2.0)
            breaktime(2.0)
        })
        theEnd()
    })
}
