-- Fireball: a special ability. The player picks a location; the server is told, and the blast
-- shows where it lands.
function GetName() return "fireball" end
function Register() return 1, 0, 0, 0, 1 end

unit = nil
cooldown = 0
total = 45

function Startup(self)
    unit = self
end

function Tick(dt)
    if cooldown > 0 then cooldown = math.max(0, cooldown - dt) end
end

function GetCooldown() return cooldown, total end
function GetDisplayText() return "Fireball" end
function GetDisplayImage() return "fireball.dds" end

function SpecialActivate()
    unit:RequestPickLocation(3000, 600)
end

function SecondaryActivate()
    cooldown = total
end

function CancelCast() end

function LocationPicked(where)
    unit:ScriptClientEffect(8200, where.x, where.y, 0, 0, 0)
    unit:ScriptToScript("fireball", where.x, where.y)
    cooldown = total
end

function ServerToClient(a, b, c)
    unit:ScriptClientText("fire", "Fireball ready", 3)
end
