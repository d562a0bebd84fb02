-- Heal: the spell's unit lifts the morale of the units of its team near its caster's army start.
function GetName() return "heal" end
function Register() return 0, 0, 0, 0, 1 end

unit = nil
elapsed = 0

function Startup(self)
    unit = self
end

function Tick(dt)
    elapsed = elapsed + dt
    if elapsed < 1 then return end
    elapsed = 0
    local pos = unit:ScriptGetPos()
    unit:RadiusUnits(pos.x, pos.y, 40, true, "heal")
    for i = 1, #(unitList or {}) do
        local stats = unitList[i].mAiStats
        stats.Morale = stats.Morale + 1
    end
end
