function GetName() return 'benchtick' end
function Register() return 0, 0, 0, 0, 1 end
unit = nil
elapsed = 0
seen = 0
function Startup(self) unit = self end
function Tick(dt)
  elapsed = elapsed + dt
  if elapsed >= 1 then elapsed = 0 seen = unit:GetTroopsAlive() + unit.mAiStats.Morale end
end
