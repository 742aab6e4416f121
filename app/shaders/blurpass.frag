#version 440
// One direction of a Gaussian blur with a deviation of 3 texels (19 taps), for a copy of the
// backdrop scaled down by 4: 12 px at full size.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 texelStep;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    const float weights[10] = float[10](0.133176, 0.125979, 0.106639, 0.080775, 0.054750,
                                        0.033208, 0.018023, 0.008753, 0.003804, 0.001479);
    vec4 sum = texture(source, qt_TexCoord0) * weights[0];
    for (int i = 1; i < 10; ++i) {
        sum += texture(source, qt_TexCoord0 + texelStep * float(i)) * weights[i];
        sum += texture(source, qt_TexCoord0 - texelStep * float(i)) * weights[i];
    }
    fragColor = sum * qt_Opacity;
}
