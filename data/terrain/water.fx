// The water: the surface texture (gReflectTex), lightly rippled over time and tinted towards the
// fog colour by gWaterColor's alpha, fogged like the ground. gTimer = (world time, world time x 50); gParams =
// (ripple phase, ripple size); gFogParams = (start, end, end - start).

parameter mat4 gModelViewProj;
parameter vec4 gWaterColor;
parameter sampler2D gReflectTex;
parameter vec4 gLightDir;
parameter vec4 gLightColor;
parameter vec4 gFogColor;
parameter vec4 gFogParams;
parameter vec4 gCameraDir;
parameter vec4 gTimer;
parameter vec4 gParams;

technique Water
{
    pass
    {
        vertex
        {
            varying float vDepth;
            void main()
            {
                gl_Position = ftransform();
                vDepth = abs((gl_ModelViewMatrix * gl_Vertex).z);
                gl_TexCoord[0] = gl_MultiTexCoord0;
                gl_FrontColor = gl_Color;
            }
        }
        fragment
        {
            varying float vDepth;
            void main()
            {
                vec2 ripple = vec2(sin(gl_TexCoord[0].t * 12.0 + gTimer.x), cos(gl_TexCoord[0].s * 12.0 + gParams.x));
                vec4 surface = texture2D(gReflectTex, gl_TexCoord[0].st + ripple * gParams.y);
                vec3 colour = mix(surface.rgb, gWaterColor.rgb, gWaterColor.a);
                if (gFogParams.z > 0.0)
                    colour = mix(gFogColor.rgb, colour, clamp((gFogParams.y - vDepth) / gFogParams.z, 0.0, 1.0));
                gl_FragColor = vec4(colour, surface.a) * gl_Color;
            }
        }
    }
}
