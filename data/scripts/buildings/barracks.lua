-- Barracks: keeps count of the time it stands and hardens its defence every ten seconds.
function GetName() return "barracks" end
function Register() return 0, 1 end

ai = nil
standing = 0

function Startup(self)
    ai = self
end

function Tick(dt)
    standing = standing + dt
    if standing >= 10 then
        standing = 0
        ai.mAiStats.DefenseRating = ai.mAiStats.DefenseRating + 1
    end
end
