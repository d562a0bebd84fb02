// The default model effect. Each technique lights per vertex as the fixed-function pipeline
// lights a material with colour material on: scene ambient plus one directional light, all
// times the material colour, clamped, then modulated by the texture of unit 0. Lighting is done
// in world space: gModelMatrix turns object normals, gLightDir points toward the light (as
// OpenGL is given the light's position), gCameraDirection toward the viewer.
// gFogParams = (start, end, end - start); fog is linear in eye depth and off while end - start
// is not above 0.

parameter mat4 gModelViewProj;
parameter mat4 gModelMatrix;
parameter sampler2D gTexture;
parameter vec4 gFogColor;
parameter vec4 gFogParams;
parameter vec4 gMaterialColor;
parameter vec4 gMaterialParams;
parameter vec4 gAmbientLight;
parameter vec4 gLightColor;
parameter vec4 gLightDir;
parameter vec4 gMaterialAmbient;
parameter vec4 gSpecular;         // specular red, green, blue and the shininess exponent
parameter vec4 gCameraDirection;

library
{
    vec3 WorldNormal(vec3 normal)
    {
        return normalize(mat3(gModelMatrix) * normal);
    }

    vec3 LitColour(vec3 worldNormal)
    {
        float diffuse = max(dot(worldNormal, normalize(gLightDir.xyz)), 0.0);
        return gMaterialColor.rgb * (gAmbientLight.rgb + gLightColor.rgb * diffuse);
    }

    // Blinn-Phong with a viewer at infinity, nothing on faces turned from the light.
    vec3 SpecularColour(vec3 worldNormal)
    {
        vec3 toLight = normalize(gLightDir.xyz);
        if (dot(worldNormal, toLight) <= 0.0)
            return vec3(0.0);
        vec3 halfway = normalize(toLight + normalize(gCameraDirection.xyz));
        float highlight = pow(max(dot(worldNormal, halfway), 0.0), gSpecular.w);
        return gSpecular.rgb * gLightColor.rgb * highlight;
    }

    vec4 Fogged(vec4 colour, float depth)
    {
#ifdef USE_FOG
        if (gFogParams.z > 0.0)
        {
            float visible = clamp((gFogParams.y - depth) / gFogParams.z, 0.0, 1.0);
            colour.rgb = mix(gFogColor.rgb, colour.rgb, visible);
        }
#endif
        return colour;
    }
}

technique DefaultNoTexture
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
                gl_FrontColor = vec4(LitColour(WorldNormal(gl_Normal)), gMaterialColor.a);
            }
        }
        fragment
        {
            varying float vDepth;
            void main()
            {
                gl_FragColor = Fogged(gl_Color, vDepth);
            }
        }
    }
}

technique DefaultPrelit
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
                gl_FrontColor = gMaterialColor;
            }
        }
        fragment
        {
            varying float vDepth;
            void main()
            {
                gl_FragColor = Fogged(gl_Color * texture2D(gTexture, gl_TexCoord[0].st), vDepth);
            }
        }
    }
}

technique DefaultLit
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
                gl_FrontColor = vec4(LitColour(WorldNormal(gl_Normal)), gMaterialColor.a);
            }
        }
        fragment
        {
            varying float vDepth;
            void main()
            {
                gl_FragColor = Fogged(gl_Color * texture2D(gTexture, gl_TexCoord[0].st), vDepth);
            }
        }
    }
}

technique DefaultSpecular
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
                vec3 normal = WorldNormal(gl_Normal);
                gl_FrontColor = vec4(LitColour(normal) + SpecularColour(normal), gMaterialColor.a);
            }
        }
        fragment
        {
            varying float vDepth;
            void main()
            {
                gl_FragColor = Fogged(gl_Color * texture2D(gTexture, gl_TexCoord[0].st), vDepth);
            }
        }
    }
}
