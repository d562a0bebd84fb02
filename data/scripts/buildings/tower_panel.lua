-- The tower's command buttons: the first calls out the peasant militia, the others stay hidden.
function Startup(ai) end

function SetupButton(button, slot)
    button:SetVisible(slot == 0)
    if slot == 0 then
        button:SetEnabled(true)
        button:SetHelpText("Call out the peasant militia", true)
        button:SetValueCommandInfo(1)
    end
end
