// The lamplighter's workshop: the oil can to pick up, a ticking clock and the door to the quay.
// (Every table-valued slot of a room table becomes an object of the room: keep other data outside.)

Workshop <- {
    background = "Workshop"

    enter = function()
    {
        inputVerbs(ON)
        objectState(workshopDoor, g.doorOpen ? 1 : 0)
        workshopDoor.flags = g.doorOpen ? DOOR_RIGHT : 0
        workshopDoor.defaultVerb = g.doorOpen ? VERB_WALKTO : VERB_OPEN
        // a savegame keeps no object's visibility: the oil can hidden at its pick-up shows again on its
        // shelf in a game loaded from before it
        objectHidden(oilcan, g.oilcanTaken ? YES : NO)
        loopObjectSound(clockTick, workshopClock, -1, 0.5)
        loopObjectState(workshopClock, 0)
    }
    exit = function()
    {
        stopSound(clockTick)
    }

    workshopDoor = {
        name = "@31010"
        defaultVerb = VERB_OPEN
        verbLookAt = function() { sayLine(wren, "@20007") }
        verbOpen = function()
        {
            if (g.doorOpen) { sayLine(wren, "@20008"); return }
            g.doorOpen = true
            objectState(this, 1)
            this.flags = DOOR_RIGHT
            // an open door is walked through with a click
            this.defaultVerb = VERB_WALKTO
        }
        verbClose = function()
        {
            if (!g.doorOpen) { sayLine(wren, "@20009"); return }
            g.doorOpen = false
            objectState(this, 0)
            this.flags = 0
            this.defaultVerb = VERB_OPEN
        }
        verbWalkTo = function()
        {
            if (g.doorOpen)
                enterQuay()
        }
    }

    oilcan = {
        name = "@31011"
        icon = "oilcan"
        flags = USE_ON | REACH_HIGH
        defaultVerb = VERB_PICKUP
        verbLookAt = function() { sayLine(wren, "@20002") }
        verbPickup = function()
        {
            if (g.oilcanTaken) { sayLine(wren, "@20023"); return }
            g.oilcanTaken = true
            sayLine(wren, "@20003")
            pickupObject(this, wren)
        }
        verbUse = function(other)
        {
            if (!g.oilcanTaken)
                sayLine(wren, "@20022")
            else if (other == winch)
                oilTheWinch()
            else
                sayLine(wren, "@20011")
        }
        verbGive = function(other)
        {
            if (other == odo)
                sayLine(odo, "@20260")
            else
                sayLine(wren, "@20019")
        }
    }

    workshopClock = {
        name = "@31012"
        verbLookAt = function() { sayLine(wren, "@20004") }
        verbPickup = function() { sayLine(wren, "@20010") }
    }

    workbench = {
        name = "@31013"
        verbLookAt = function() { sayLine(wren, "@20005") }
    }

    workshopWindow = {
        name = "@31014"
        flags = FAR_LOOK
        verbLookAt = function() { sayLine(wren, "@20006") }
    }
}
defineRoom(Workshop)

// A new game starts by the bench, facing into the room; coming back from the quay, Wren stands inside the
// door she came through, facing away from it.
function enterWorkshop(fromQuay)
{
    cameraInRoom(Workshop)
    if (fromQuay)
    {
        actorAt(wren, Workshop, WORKSHOP_DOOR_X, WORKSHOP_DOOR_Y)
        actorFace(wren, FACE_LEFT)
        return
    }
    actorAt(wren, Workshop, WORKSHOP_SPAWN_X, WORKSHOP_SPAWN_Y)
    actorFace(wren, FACE_RIGHT)
    startthread(function() { breaktime(0.5); sayLine(wren, "@20001") })
}
