#pragma once
// The records particles are made from. WParticleRes describes one kind of particle (its look,
// motion, life and colours); WStreamRes one stream emitter (rate, spawn box, emission life).
// The event map fills both from its mapsets; stream emitters write them into save streams.
//
// WParticleRes holds real pointers (the names are not owned: whoever fills the record keeps
// them alive while the record is read). Its stream form is the 148-byte 32-bit layout, with the
// three pointer words written as 0; the names travel separately.
//
// Colours are packed words: alpha in bits 0-7, then red, green, blue. Positions and velocities
// in world units (per second); times in seconds.

#include <cstdint>

class WDataStream;

// Particle flags (the record's word 0; each particle keeps a copy).
enum : uint32_t
{
    kParticleAttached = 0x4,         // sits at the emitter's position plus its velocity
    kParticleFadeOut = 0x10,         // alpha fades out
    kParticleFadeIn = 0x20,          // alpha fades in
    kParticleColourFadeOut = 0x40,   // red, green and blue fade out
    kParticleColourFadeIn = 0x80,    // red, green and blue fade in
    kParticleColourLerp = 0x100,     // colour runs from start to end over the life
    kParticleDepthWrite = 0x1000,    // the emitter writes depth
    kParticleNoDepthTest = 0x2000,   // the emitter does not test depth
    kParticleAdditive = 0x4000,      // the emitter blends additively
    kParticleScreenText = 0x100000,  // text particles: the position is a screen point
};

// Kind hints of WParticleRes::kindHint.
constexpr uint16_t kParticleHintPoint = 0; // plain points when there is no resource name
constexpr uint16_t kParticleHintText = 3;  // the resource is the text

struct WParticleRes
{
    uint32_t flags = 0;
    const char* resource = nullptr;  // graphic resource name or text
    const char* pointFile = nullptr; // point-list file (.WPO) or null
    const char* pointName = nullptr; // point in it, or null: pointIndex
    int16_t pointIndex = 0;
    int32_t fontId = 0;              // text particles; 0 = the default font
    uint16_t kindHint = 1;
    int16_t deathEvent = -1;         // raised where a particle dies; -1 none
    float velocityMin[3] = {};
    float velocityMax[3] = {};
    float acceleration[3] = {};
    float offset[3] = {};            // attachment offset
    float spinAxis[3] = {};          // object particles
    float spinAxisVariance = 0.0f;
    float spinSpeed = 0.0f;          // object: turns per second; sprite: degrees per second
    float spinSpeedVariance = 0.0f;
    float angleRange = 0.0f;         // initial angle range, degrees
    uint32_t unread = 0;             // carried, never read
    float life = 1.0f;               // seconds; -1 endless
    float lifeVariance = 0.0f;
    uint32_t startColourA = 0xFFFFFFFF;
    uint32_t startColourB = 0xFFFFFFFF;
    uint32_t endColourA = 0xFFFFFFFF;
    uint32_t endColourB = 0xFFFFFFFF;
    float drag = 0.0f;
    float fadeTime = 0.0f;
    float size = 1.0f;
    float growth = 0.0f;             // size per second
};

// Size of the stream form of WParticleRes.
constexpr uint32_t kParticleResStreamSize = 148;

// Writes the 148-byte form (pointer words 0).
void ParticleResWrite(WDataStream& stream, const WParticleRes& res);
// Reads the 148-byte form; the three name pointers become null. False when the stream is short.
bool ParticleResRead(WDataStream& stream, WParticleRes& outRes);

// Stream flags.
enum : uint16_t
{
    kStreamWorldSpace = 0x1,   // spawn points are not moved to the emitter; its rotation is ignored
    kStreamFixedRate = 0x2000, // the rate is not scaled by gPerformanceScale
};

struct WStreamRes
{
    uint16_t flags;
    uint16_t reserved;
    float rate;            // particles per second, not 0
    float rateVariance;    // as a rate; 0 none
    float velocityMin[3];  // the emitter's own velocity
    float velocityMax[3];
    float boxMin[3];       // spawn box, relative to the emitter
    float boxMax[3];
    float life;            // emission life in seconds; -1 endless
    float rotationAxis[3]; // fixed rotation
    float rotationAngle;   // radians; 0 none
};
static_assert(sizeof(WStreamRes) == 80, "the stream record is 20 words");
