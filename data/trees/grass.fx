// Grass blades: each blade a quad placed by its corner index (unit 1: corner, sway, size, size)
// along g_avUnitizedGrassBillboard (four corner offsets of a unit-sized card facing the camera),
// the top corners swaying along g_vWindDirection with period g_fGrassPeriod. Blades shrink to
// nothing over the last g_fGrassShrinkTransitionLength before g_fGrassFarLod. The colour is the
// blade image times the vertex colour, lit by gLightDir (xyz direction, w brightness), tinted by
// the terrain texture under it. Fog is linear in clip depth with (start, end, end - start).

parameter mat4 g_mModelViewProj;
parameter sampler2D samDiffuseMap;
parameter sampler2D terrainTexMap;
parameter float g_fTime;
parameter float g_fGrassPeriod;
parameter vec4 g_avUnitizedGrassBillboard[4];
parameter vec4 g_vWindDirection;
parameter float g_fGrassShrinkTransitionLength;
parameter float g_fGrassFarLod;
parameter vec4 g_vFogParams;
parameter vec4 g_vFogColor;
parameter vec4 gLightDir;

technique Grass
{
    pass
    {
        vertex
        {
            varying float vDepth;
            void main()
            {
                int corner = int(gl_MultiTexCoord1.x);
                vec4 base = g_mModelViewProj * vec4(gl_Vertex.xyz, 1.0);
                float shrink = 1.0;
                if (g_fGrassShrinkTransitionLength > 0.0)
                    shrink = clamp((g_fGrassFarLod - base.w) / g_fGrassShrinkTransitionLength, 0.0, 1.0);
                float size = gl_MultiTexCoord1.z * shrink;
                vec3 offset = g_avUnitizedGrassBillboard[corner].xyz * size;
                float period = max(g_fGrassPeriod, 0.001);
                float sway = sin(g_fTime * 6.2831853 / period + gl_MultiTexCoord1.y) * 0.15 * size;
                if (gl_MultiTexCoord1.y != 0.0)
                    offset += g_vWindDirection.xyz * sway;
                gl_Position = g_mModelViewProj * vec4(gl_Vertex.xyz + offset, 1.0);
                vDepth = gl_Position.w;
                gl_TexCoord[0] = vec4(gl_MultiTexCoord0.xy, 0.0, 0.0);
                gl_TexCoord[1] = vec4(gl_Vertex.xy * 0.001, 0.0, 0.0);
                float light = 0.6 + 0.4 * max(dot(normalize(gl_Normal), normalize(gLightDir.xyz)), 0.0);
                gl_FrontColor = vec4(gl_Color.rgb * light * max(gLightDir.w, 0.0), 1.0);
            }
        }
        fragment
        {
            varying float vDepth;
            void main()
            {
                vec4 colour = texture2D(samDiffuseMap, gl_TexCoord[0].st) * gl_Color;
                colour.rgb *= mix(vec3(1.0), texture2D(terrainTexMap, gl_TexCoord[1].st).rgb, 0.25);
#ifdef USE_FOG
                if (g_vFogParams.z > 0.0)
                    colour.rgb = mix(g_vFogColor.rgb, colour.rgb, clamp((g_vFogParams.y - vDepth) / g_vFogParams.z, 0.0, 1.0));
#endif
                gl_FragColor = colour;
            }
        }
    }
}
