// The forest's tree effect: branches and fronds (one strip a level), leaf cards and leaf meshes,
// and billboards (Billboards1 the nearest 360 image, Billboards2 the next one cross-faded).
// Every vertex carries two packed wind values: the whole part is a wind matrix slot (0..9, the
// matrix index x 10 / NUM_WIND_MATRICES), the fraction / 0.98 its weight; the tree's offset
// shifts the slot. Trees stand rotated about z by g_vTreeRotationTrig (sin, cos, -sin, 0) and
// scaled by g_fTreeScale at g_vTreePos. Fog is linear in clip depth: (start, end, end - start).

parameter mat4 g_mModelViewProj;
parameter vec3 g_vTreePos;
parameter vec4 g_vTreeRotationTrig;
parameter float g_fTreeScale;
parameter mat4 g_amWindMatrices[NUM_WIND_MATRICES];
parameter float g_fWindMatrixOffset;
parameter vec3 g_vLightDir;
parameter vec3 g_vLightDiffuse;
parameter vec3 g_vMaterialAmbient;
parameter vec3 g_vMaterialDiffuse;
parameter float g_fAmbientScale;
parameter float g_fDiffuseScale;
parameter vec2 g_vSelfShadowMotion;
parameter vec4 g_vFogColor;
parameter vec3 g_vFogParams;
parameter vec2 g_vCameraAngles;
parameter vec4 g_vCameraAzimuthTrig;
parameter vec4 g_avLeafAngles[MAX_NUM_LEAF_ANGLES];
parameter vec2 g_vLeafAngleScalars;
parameter float g_fLeafLightingAdjust;
parameter vec4 g_v360TexCoords[NUM_360_IMAGES];
parameter float g_fBillboardLightAdjust;
parameter float g_fSpecialAzimuth;
parameter mat4 g_amBBNormals;
parameter mat4 g_amBBBinormals;
parameter mat4 g_amBBTangents;
parameter vec4 g_vOverlayColor;
parameter sampler2D samBranchDiffuseMap;
parameter sampler2D samBranchNormalMap;
parameter sampler2D samCompositeDiffuseLeafMap;
parameter sampler2D samCompositeNormalLeafMap;
parameter sampler2D samSelfShadowMap;
parameter sampler2D samBillboardDiffuseMap;

library
{
    vec3 WindSway(vec3 position, float packedWind)
    {
        float slot = mod(floor(packedWind) + g_fWindMatrixOffset, 10.0);
        float weight = clamp(fract(packedWind) / 0.98, 0.0, 1.0);
        int index = int(mod(ceil(slot * float(NUM_WIND_MATRICES) / 10.0), float(NUM_WIND_MATRICES)));
        vec3 swayed = (g_amWindMatrices[index] * vec4(position, 1.0)).xyz;
        return mix(position, swayed, weight);
    }

    vec3 TreeToWorld(vec3 position)
    {
        vec2 turned = vec2(g_vTreeRotationTrig.y * position.x + g_vTreeRotationTrig.z * position.y,
                           g_vTreeRotationTrig.x * position.x + g_vTreeRotationTrig.y * position.y);
        return g_vTreePos + vec3(turned, position.z) * g_fTreeScale;
    }

    vec3 TurnNormal(vec3 normal)
    {
        return vec3(g_vTreeRotationTrig.y * normal.x + g_vTreeRotationTrig.z * normal.y,
                    g_vTreeRotationTrig.x * normal.x + g_vTreeRotationTrig.y * normal.y, normal.z);
    }

    vec3 Lit(vec3 normal, float adjust)
    {
        float diffuse = max(dot(normalize(normal), normalize(g_vLightDir)), 0.0) * adjust + (1.0 - adjust) * 0.5;
        return g_vMaterialAmbient + g_vMaterialDiffuse * g_vLightDiffuse * diffuse * g_fDiffuseScale;
    }

    vec4 Fogged(vec4 colour, float depth)
    {
#ifdef USE_FOG
        if (g_vFogParams.z > 0.0)
            colour.rgb = mix(g_vFogColor.rgb, colour.rgb, clamp((g_vFogParams.y - depth) / g_vFogParams.z, 0.0, 1.0));
#endif
        return colour;
    }
}

technique Branches
{
    pass
    {
        vertex
        {
            varying float vDepth;
            void main()
            {
                vec3 local = WindSway(WindSway(gl_Vertex.xyz, gl_MultiTexCoord1.z), gl_MultiTexCoord1.w);
                gl_Position = g_mModelViewProj * vec4(TreeToWorld(local), 1.0);
                vDepth = gl_Position.w;
                gl_TexCoord[0] = vec4(gl_MultiTexCoord1.xy, 0.0, 0.0);
                gl_TexCoord[1] = vec4(gl_Vertex.w, gl_MultiTexCoord0.w, 0.0, 0.0) + vec4(g_vSelfShadowMotion, 0.0, 0.0);
                gl_FrontColor = vec4(Lit(TurnNormal(gl_MultiTexCoord0.xyz), 1.0), 1.0);
            }
        }
        fragment
        {
            varying float vDepth;
            void main()
            {
                vec4 colour = texture2D(samBranchDiffuseMap, gl_TexCoord[0].st) * gl_Color;
                colour.rgb *= texture2D(samSelfShadowMap, gl_TexCoord[1].st).rgb;
                gl_FragColor = Fogged(colour, vDepth);
            }
        }
    }
}

technique Fronds
{
    pass
    {
        vertex
        {
            varying float vDepth;
            void main()
            {
                vec3 local = WindSway(WindSway(gl_Vertex.xyz, gl_MultiTexCoord1.z), gl_MultiTexCoord1.w);
                gl_Position = g_mModelViewProj * vec4(TreeToWorld(local), 1.0);
                vDepth = gl_Position.w;
                gl_TexCoord[0] = vec4(gl_MultiTexCoord1.xy, 0.0, 0.0);
                gl_TexCoord[1] = vec4(gl_Vertex.w, gl_MultiTexCoord0.w, 0.0, 0.0);
                gl_FrontColor = vec4(Lit(TurnNormal(gl_MultiTexCoord0.xyz), 1.0), 1.0);
            }
        }
        fragment
        {
            varying float vDepth;
            void main()
            {
                vec4 colour = texture2D(samCompositeDiffuseLeafMap, gl_TexCoord[0].st) * gl_Color;
                colour.rgb *= texture2D(samSelfShadowMap, gl_TexCoord[1].st).rgb;
                gl_FragColor = Fogged(colour, vDepth);
            }
        }
    }
}

technique LeafCards
{
    pass
    {
        vertex
        {
            varying float vDepth;
            void main()
            {
                // The card faces the camera: right and up from the camera's azimuth and pitch.
                float azimuth = g_vCameraAngles.x;
                float pitch = g_vCameraAngles.y;
                vec3 right = vec3(-sin(azimuth), cos(azimuth), 0.0);
                vec3 up = vec3(-cos(azimuth) * sin(pitch), -sin(azimuth) * sin(pitch), cos(pitch));
                int angle = int(gl_MultiTexCoord2.z);
                float rock = g_avLeafAngles[angle].x * g_vLeafAngleScalars.x + gl_MultiTexCoord2.x;
                vec2 corner = vec2((gl_MultiTexCoord0.x - 0.5 - gl_MultiTexCoord1.z) * gl_MultiTexCoord1.x,
                                   (gl_MultiTexCoord0.y - 0.5 - gl_MultiTexCoord1.w) * gl_MultiTexCoord1.y);
                corner = vec2(corner.x * cos(rock) - corner.y * sin(rock), corner.x * sin(rock) + corner.y * cos(rock));
                vec3 centre = WindSway(WindSway(gl_Vertex.xyz, gl_MultiTexCoord0.z), gl_MultiTexCoord0.w);
                vec3 world = TreeToWorld(centre) + (right * corner.x + up * corner.y) * g_fTreeScale;
                gl_Position = g_mModelViewProj * vec4(world, 1.0);
                vDepth = gl_Position.w;
                gl_TexCoord[0] = vec4(gl_MultiTexCoord0.xy, 0.0, 0.0);
                vec3 lit = Lit(TurnNormal(gl_Normal), g_fLeafLightingAdjust) * gl_MultiTexCoord2.w;
                gl_FrontColor = vec4(lit, 1.0);
            }
        }
        fragment
        {
            varying float vDepth;
            void main()
            {
                gl_FragColor = Fogged(texture2D(samCompositeDiffuseLeafMap, gl_TexCoord[0].st) * gl_Color, vDepth);
            }
        }
    }
}

technique LeafMeshes
{
    pass
    {
        vertex
        {
            varying float vDepth;
            void main()
            {
                int angle = int(gl_MultiTexCoord0.z);
                float rock = g_avLeafAngles[angle].y * g_vLeafAngleScalars.y;
                vec3 offset = gl_Vertex.xyz;
                offset.xy = vec2(offset.x * cos(rock) - offset.y * sin(rock), offset.x * sin(rock) + offset.y * cos(rock));
                vec3 leaf = WindSway(WindSway(gl_MultiTexCoord3.xyz, gl_Vertex.w), gl_MultiTexCoord3.w);
                gl_Position = g_mModelViewProj * vec4(TreeToWorld(leaf + offset), 1.0);
                vDepth = gl_Position.w;
                gl_TexCoord[0] = vec4(gl_MultiTexCoord0.xy, 0.0, 0.0);
                gl_FrontColor = vec4(Lit(TurnNormal(gl_Normal), g_fLeafLightingAdjust) * gl_MultiTexCoord0.w, 1.0);
            }
        }
        fragment
        {
            varying float vDepth;
            void main()
            {
                gl_FragColor = Fogged(texture2D(samCompositeDiffuseLeafMap, gl_TexCoord[0].st) * gl_Color, vDepth);
            }
        }
    }
}

library
{
    // Corner c of a billboard facing the camera; image = which of the tree's 360 images, and
    // the weight of the next one.
    // vertex: position and corner; unit0: width, height, rotation, fade; unit1: scale, first
    // image, image count.
    vec3 BillboardCorner(vec4 vertex, vec4 unit0, vec4 unit1, bool nextImage, out vec2 texCoord, out float alphaScale)
    {
        float corner = vertex.w;
        float width = unit0.x;
        float height = unit0.y;
        float side = (corner < 0.5 || corner > 2.5) ? 0.5 : -0.5;
        float top = corner < 1.5 ? 1.0 : 0.0;
        vec3 right = vec3(g_vCameraAzimuthTrig.x, g_vCameraAzimuthTrig.y, 0.0);
        vec3 world = vertex.xyz + (right * side * width + vec3(0.0, 0.0, top * height)) * unit1.x;

        float count = max(unit1.z, 1.0);
        float turn = mod(g_fSpecialAzimuth - unit0.z, 6.2831853) / 6.2831853 * count;
        float image = floor(turn);
        alphaScale = 1.0;
        if (nextImage)
        {
            alphaScale = fract(turn);
            image = image + 1.0;
        }
        int index = int(unit1.y + mod(image, count));
        vec4 tc = g_v360TexCoords[index];
        texCoord = vec2(side > 0.0 ? tc.x : tc.x - tc.z, top > 0.5 ? tc.y : tc.y - tc.w);
        return world;
    }
}

technique Billboards1
{
    pass
    {
        vertex
        {
            varying float vDepth;
            void main()
            {
                vec2 texCoord;
                float alphaScale;
                vec3 world = BillboardCorner(gl_Vertex, gl_MultiTexCoord0, gl_MultiTexCoord1, false, texCoord, alphaScale);
                gl_Position = g_mModelViewProj * vec4(world, 1.0);
                vDepth = gl_Position.w;
                gl_TexCoord[0] = vec4(texCoord, 0.0, 0.0);
                float light = mix(1.0, 0.6 + 0.4 * g_fBillboardLightAdjust, gl_MultiTexCoord2.z);
                gl_FrontColor = vec4(vec3(light), gl_MultiTexCoord0.w);
            }
        }
        fragment
        {
            varying float vDepth;
            void main()
            {
                gl_FragColor = Fogged(texture2D(samBillboardDiffuseMap, gl_TexCoord[0].st) * gl_Color, vDepth);
            }
        }
    }
}

technique Billboards2
{
    pass
    {
        vertex
        {
            varying float vDepth;
            void main()
            {
                vec2 texCoord;
                float alphaScale;
                vec3 world = BillboardCorner(gl_Vertex, gl_MultiTexCoord0, gl_MultiTexCoord1, true, texCoord, alphaScale);
                gl_Position = g_mModelViewProj * vec4(world, 1.0);
                vDepth = gl_Position.w;
                gl_TexCoord[0] = vec4(texCoord, 0.0, 0.0);
                float light = mix(1.0, 0.6 + 0.4 * g_fBillboardLightAdjust, gl_MultiTexCoord2.z);
                gl_FrontColor = vec4(vec3(light), gl_MultiTexCoord0.w * alphaScale);
            }
        }
        fragment
        {
            varying float vDepth;
            void main()
            {
                gl_FragColor = Fogged(texture2D(samBillboardDiffuseMap, gl_TexCoord[0].st) * gl_Color, vDepth);
            }
        }
    }
}

// Bound and never begun: a flat colour over the billboards.
technique Overlay
{
    pass
    {
        vertex
        {
            void main()
            {
                gl_Position = g_mModelViewProj * vec4(gl_Vertex.xyz, 1.0);
                gl_FrontColor = g_vOverlayColor;
            }
        }
        fragment
        {
            void main()
            {
                gl_FragColor = gl_Color;
            }
        }
    }
}
