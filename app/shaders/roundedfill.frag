#version 440
// The source stretched over the item, cut to a rectangle with rounded corners.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;
    float cornerRadius;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 half_size = itemSize * 0.5;
    vec2 q = abs(qt_TexCoord0 * itemSize - half_size) - (half_size - vec2(cornerRadius));
    float outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - cornerRadius;
    fragColor = texture(source, qt_TexCoord0) * clamp(0.5 - outside, 0.0, 1.0) * qt_Opacity;
}
