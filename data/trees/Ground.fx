// The ground plane under the forests: its texture times the ground colour, fogged linearly in
// clip depth with (start, end, end - start).

parameter mat4 g_mModelViewProj;
parameter vec4 g_vGroundColor;
parameter sampler2D samGroundMap;
parameter vec4 g_vFogColor;
parameter vec4 g_vFogParams;

technique Ground
{
    pass
    {
        vertex
        {
            varying float vDepth;
            void main()
            {
                gl_Position = g_mModelViewProj * vec4(gl_Vertex.xyz, 1.0);
                vDepth = gl_Position.w;
                gl_TexCoord[0] = gl_MultiTexCoord0;
            }
        }
        fragment
        {
            varying float vDepth;
            void main()
            {
                vec4 colour = texture2D(samGroundMap, gl_TexCoord[0].st) * vec4(g_vGroundColor.rgb, 1.0);
#ifdef USE_FOG
                if (g_vFogParams.z > 0.0)
                    colour.rgb = mix(g_vFogColor.rgb, colour.rgb, clamp((g_vFogParams.y - vDepth) / g_vFogParams.z, 0.0, 1.0));
#endif
                gl_FragColor = colour;
            }
        }
    }
}
