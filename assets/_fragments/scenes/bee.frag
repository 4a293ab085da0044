<g stroke="#4a2c12" stroke-linejoin="round" stroke-linecap="round">
  <!-- legs -->
  <g stroke-width="5" fill="#3d2614">
    <path d="M -18 44 Q -22 {{leg_y}} -28 {{foot_y}}" fill="none"/>
    <path d="M 16 44 Q 20 {{leg_y}} 24 {{foot_y}}" fill="none"/>
    <ellipse cx="-30" cy="{{foot_y}}" rx="8" ry="5"/>
    <ellipse cx="27" cy="{{foot_y}}" rx="8" ry="5"/>
  </g>
  <!-- back wing -->
  <g transform="translate(-14 -40) rotate({{wing_back}})">
    <ellipse cx="0" cy="-36" rx="21" ry="38" fill="#e6f6ff" fill-opacity="0.75" stroke-width="5"/>
    <ellipse cx="-5" cy="-46" rx="6" ry="14" fill="#ffffff" fill-opacity="0.6" stroke="none"/>
  </g>
  <!-- stinger -->
  <path d="M -52 6 L -72 12 L -53 20 Z" fill="#3d2614" stroke-width="5"/>
  <!-- body -->
  <ellipse cx="0" cy="0" rx="58" ry="52" fill="#ffcf33" stroke-width="6"/>
  <clipPath id="beeclip{{cid}}"><ellipse cx="0" cy="0" rx="58" ry="52"/></clipPath>
  <g clip-path="url(#beeclip{{cid}})" stroke="none" fill="#3d2614">
    <path d="M -44 -60 Q -58 0 -44 60 L -30 60 Q -44 0 -30 -60 Z"/>
    <path d="M -20 -60 Q -32 0 -20 60 L -6 60 Q -18 0 -6 -60 Z"/>
  </g>
  <ellipse cx="0" cy="0" rx="58" ry="52" fill="none" stroke-width="6"/>
  <ellipse cx="-8" cy="-30" rx="24" ry="11" fill="#fff2a8" fill-opacity="0.8" stroke="none" transform="rotate(-12 -8 -30)"/>
  <!-- antennae -->
  <g stroke-width="5" fill="#3d2614">
    <path d="M 18 -48 Q 20 -70 10 -82" fill="none"/>
    <path d="M 34 -44 Q 44 -64 50 -78" fill="none"/>
    <circle cx="9" cy="-84" r="7"/>
    <circle cx="51" cy="-80" r="7"/>
  </g>
  <!-- face -->
  <g stroke-width="4">
    <ellipse cx="14" cy="-10" rx="13" ry="{{eye_ry}}" fill="#ffffff"/>
    <ellipse cx="42" cy="-10" rx="13" ry="{{eye_ry}}" fill="#ffffff"/>
  </g>
  <circle cx="18" cy="-8" r="7" fill="#2b1a0c" stroke="none"/>
  <circle cx="46" cy="-8" r="7" fill="#2b1a0c" stroke="none"/>
  <circle cx="20" cy="-11" r="2.6" fill="#ffffff" stroke="none"/>
  <circle cx="48" cy="-11" r="2.6" fill="#ffffff" stroke="none"/>
  <ellipse cx="6" cy="14" rx="8" ry="5" fill="#ff9eb0" stroke="none"/>
  <ellipse cx="50" cy="14" rx="7" ry="5" fill="#ff9eb0" stroke="none"/>
  <path d="{{mouth}}" fill="{{mouth_fill}}" stroke-width="4"/>
  <!-- front wing -->
  <g transform="translate(-2 -44) rotate({{wing_front}})">
    <ellipse cx="0" cy="-34" rx="19" ry="34" fill="#e6f6ff" fill-opacity="0.75" stroke-width="5"/>
    <ellipse cx="-5" cy="-44" rx="5" ry="12" fill="#ffffff" fill-opacity="0.6" stroke="none"/>
  </g>
</g>
