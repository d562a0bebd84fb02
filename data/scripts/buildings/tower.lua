-- Tower: its arrows hit harder against units that stand still.
function GetName() return "tower" end
function Register() return 1, 0 end

function Startup(ai, bonus)
    extra = bonus or 2
    ai:SetInterfaceScript("scripts/buildings/tower_panel.lua")
end

function DoDamage(damage, hit, target)
    if hit ~= 0 then
        return damage + extra, 1
    end
    return damage, 0
end
