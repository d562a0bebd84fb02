/*
 * Turns wind settings and a point in time into sway matrices and leaf angle pairs. Load passes the
 * file's text to LoadFromText, which checks every line before it changes a setting and then has
 * Resize rebuild both buffers. SetQuantities only stores strength and direction; the next Advance
 * that updates a buffer is what brings them into the output. The getters hand out what the last
 * such Advance left.
 */
#include "platform/treekit/CSpeedWind.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string_view>

namespace
{
constexpr float kPi = 3.14159265f;
constexpr size_t kMaxWindFileBytes = 64 * 1024;

// Counting '\r' as blank lets files with CRLF line ends parse. The result is a view into the
// caller's text, so it must not outlive it.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

void Identity(float* m)
{
    std::fill(m, m + 16, 0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}
} // namespace

CSpeedWind::CSpeedWind()
{
    Resize();
}

// Sizes both buffers to the current counts and drops their contents, so the output is at rest
// until the next Advance. The assignment may reallocate, so pointers from an earlier GetWindMatrix
// must not be used afterwards.
void CSpeedWind::Resize()
{
    mMatrices.assign(static_cast<size_t>(mMatrixCount) * 16, 0.0f);
    for (int i = 0; i < mMatrixCount; ++i)
        Identity(&mMatrices[static_cast<size_t>(i) * 16]);
    mLeafAngles.assign(static_cast<size_t>(mLeafAngleCount) * 2, 0.0f);
}

bool CSpeedWind::Load(const char* path)
{
    std::ifstream file(path ? path : "", std::ios::binary);
    if (!file)
    {
        mError = std::string("cannot open [") + (path ? path : "") + "]";
        return false;
    }
    // Asks for one byte more than the limit, so that 65536 bytes pass while a longer file shows
    // itself by filling the extra byte.
    std::string text(kMaxWindFileBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > kMaxWindFileBytes)
    {
        mError = "larger than 64 KB";
        return false;
    }
    return LoadFromText(text);
}

bool CSpeedWind::LoadFromText(const std::string& text)
{
    struct Key
    {
        const char* name;
        float low;
        float high;
        bool whole;
        float value;
    };
    // Starts from the values in force, so a key the file leaves out keeps its current setting. The
    // row order is tied to the indices 0 to 7 read back at the end.
    Key keys[] = {{"matrices", 1, kMaxMatrices, true, static_cast<float>(mMatrixCount)},
                  {"leaf_angles", 1, kMaxLeafAngles, true, static_cast<float>(mLeafAngleCount)},
                  {"bend", 0, 90, false, mBend},
                  {"gust", 0, 1, false, mGust},
                  {"sway_speed", 0, 100, false, mSwaySpeed},
                  {"leaf_rock", 0, 90, false, mLeafRock},
                  {"leaf_rustle", 0, 90, false, mLeafRustle},
                  {"leaf_speed", 0, 100, false, mLeafSpeed}};
    bool inWind = false;
    int lineNumber = 0;
    std::string_view rest = text;
    while (!rest.empty())
    {
        const size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = Trim(rest.substr(0, end));
        // Skips the newline too, but no further than the end: for a last line "b" without a
        // newline, end is 1 and min(2, 1) empties the rest.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        ++lineNumber;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[')
        {
            if (line != "[wind]")
            {
                mError = where + "unknown section";
                return false;
            }
            inWind = true;
            continue;
        }
        const size_t equals = line.find('=');
        // A key ahead of the "[wind]" line is refused just like a line without '='.
        if (!inWind || equals == std::string_view::npos)
        {
            mError = where + "expected \"key = value\" under [wind]";
            return false;
        }
        const std::string_view name = Trim(line.substr(0, equals));
        const std::string_view valueText = Trim(line.substr(equals + 1));
        Key* key = nullptr;
        for (Key& k : keys)
            if (name == k.name)
                key = &k;
        if (!key)
        {
            mError = where + "unknown key";
            return false;
        }
        float value = 0.0f;
        const auto [ptr, ec] = std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
        // The number must use up the whole text, so "12x" fails. from_chars also accepts "nan",
        // which would slip through both range comparisons, hence the isfinite test. A whole-number
        // key takes "4.0" but not "4.5".
        if (ec != std::errc() || ptr != valueText.data() + valueText.size() || !std::isfinite(value) ||
            value < key->low || value > key->high || (key->whole && value != std::floor(value)))
        {
            mError = where + "value out of range";
            return false;
        }
        // Goes into the local table only, so a refusal further down leaves the members untouched.
        // When a key is repeated, the last value wins.
        key->value = value;
    }
    // Reached only once every line has been accepted. The two counts are whole and at least 1, so
    // the casts are exact and Advance can divide by the matrix count.
    mMatrixCount = static_cast<int>(keys[0].value);
    mLeafAngleCount = static_cast<int>(keys[1].value);
    mBend = keys[2].value;
    mGust = keys[3].value;
    mSwaySpeed = keys[4].value;
    mLeafRock = keys[5].value;
    mLeafRustle = keys[6].value;
    mLeafSpeed = keys[7].value;
    mError.clear();
    Resize();
    return true;
}

const float* CSpeedWind::GetWindMatrix(int n) const
{
    if (n < 0 || n >= mMatrixCount)
        return nullptr;
    return &mMatrices[static_cast<size_t>(n) * 16];
}

// Splits the interleaved pairs into two separate arrays.
void CSpeedWind::GetLeafAngles(float* outFirst, float* outSecond) const
{
    for (int k = 0; k < mLeafAngleCount; ++k)
    {
        if (outFirst)
            outFirst[k] = mLeafAngles[static_cast<size_t>(k) * 2];
        if (outSecond)
            outSecond[k] = mLeafAngles[static_cast<size_t>(k) * 2 + 1];
    }
}

void CSpeedWind::SetQuantities(float strength, float directionX, float directionY, float directionZ)
{
    // A NaN would pass through clamp unchanged, so a strength that is not finite becomes 0, which
    // is no wind.
    mStrength = std::isfinite(strength) ? std::clamp(strength, 0.0f, 1.0f) : 0.0f;
    const float length = std::sqrt(directionX * directionX + directionY * directionY + directionZ * directionZ);
    // Also catches NaN components and squares that overflow to infinity; these take the fallback
    // direction as well.
    if (length > 0.0f && std::isfinite(length))
    {
        mDirection[0] = directionX / length;
        mDirection[1] = directionY / length;
        mDirection[2] = directionZ / length;
    }
    else
    {
        mDirection[0] = 1.0f;
        mDirection[1] = 0.0f;
        mDirection[2] = 0.0f;
    }
}

void CSpeedWind::GetDirection(float* outDirection3) const
{
    std::copy(mDirection, mDirection + 3, outDirection3);
}

void CSpeedWind::GetCameraDirection(float* outDirection3) const
{
    std::copy(mCamera, mCamera + 3, outDirection3);
}

// The result depends on the time given, not on earlier calls, so time may jump or run backwards.
// Time and camera are stored even when both flags are false, and a buffer whose flag is false
// keeps its old values.
void CSpeedWind::Advance(float time, bool updateMatrices, bool updateLeafAngles, float cameraX, float cameraY,
                         float cameraZ)
{
    mTime = time;
    mCamera[0] = cameraX;
    mCamera[1] = cameraY;
    mCamera[2] = cameraZ;
    if (updateMatrices)
    {
        // Axis z x direction: turning z about it leans the top downwind.
        float axis[3] = {-mDirection[1], mDirection[0], 0.0f};
        // The direction is a unit vector in three dimensions, so its horizontal part can be
        // shorter: (0.6, 0, 0.8) gives the axis (0, 0.6, 0), scaled here to (0, 1, 0). A vertical
        // wind has no horizontal part and bends as if it blew along +x.
        const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1]);
        if (length > 0.0f)
        {
            axis[0] /= length;
            axis[1] /= length;
        }
        else
        {
            axis[0] = 0.0f;
            axis[1] = 1.0f;
        }
        for (int i = 0; i < mMatrixCount; ++i)
        {
            // Spreads the matrices evenly over one cycle: four of them run 0, 90, 180 and 270
            // degrees apart from the first.
            const float phase = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(mMatrixCount);
            // At strength 1, bend 12 and gust 0.4 the angle swings between 12 x 0.2 = 2.4 and 12
            // degrees. With a gust above 0.5 the low end turns negative and the tree also leans
            // upwind.
            const float degrees =
                mStrength * mBend * ((1.0f - mGust) + mGust * std::sin(time * mSwaySpeed + phase));
            const float a = degrees / 57.29578f;
            const float c = std::cos(a);
            const float s = std::sin(a);
            const float t = 1.0f - c;
            const float x = axis[0];
            const float y = axis[1];
            const float z = axis[2];
            // Only the upper 3 x 3 part is computed below; Identity supplies the last row and
            // column. For the axis (0, 1, 0) and column vectors, (0, 0, 1) goes to (s, 0, c), a
            // lean towards +x.
            float* m = &mMatrices[static_cast<size_t>(i) * 16];
            Identity(m);
            // Rotation about the unit axis, row by row.
            m[0] = t * x * x + c;
            m[1] = t * x * y - s * z;
            m[2] = t * x * z + s * y;
            m[4] = t * x * y + s * z;
            m[5] = t * y * y + c;
            m[6] = t * y * z - s * x;
            m[8] = t * x * z - s * y;
            m[9] = t * y * z + s * x;
            m[10] = t * z * z + c;
        }
    }
    if (updateLeafAngles)
    {
        for (int k = 0; k < mLeafAngleCount; ++k)
        {
            // The index shifts the phase so that the leaf angles do not move in step: at time 0,
            // strength 1 and rock 15, pair 0 starts at 0 and pair 1 at 15 x sin(1.7), about 14.9
            // degrees.
            const float fk = static_cast<float>(k);
            mLeafAngles[static_cast<size_t>(k) * 2] = mStrength * mLeafRock * std::sin(time * mLeafSpeed + 1.7f * fk);
            mLeafAngles[static_cast<size_t>(k) * 2 + 1] =
                mStrength * mLeafRustle * std::sin(1.3f * time * mLeafSpeed + 2.3f * fk);
        }
    }
}
