    <rect x="64" y="440" width="322" height="34" rx="12" fill="{{c2}}"/>
    <ellipse cx="225" cy="98" rx="30" ry="20" fill="{{c2}}"/>
    <rect x="170" y="104" width="110" height="70" rx="35" fill="{{c1}}"/>
    <rect x="140" y="166" width="170" height="74" rx="37" fill="{{c1}}"/>
    <rect x="114" y="232" width="222" height="76" rx="38" fill="{{c1}}"/>
    <rect x="94" y="300" width="262" height="76" rx="38" fill="{{c1}}"/>
    <rect x="78" y="368" width="294" height="78" rx="39" fill="{{c1}}"/>
    <g fill="none" stroke="{{c3}}" stroke-width="5" stroke-dasharray="8 16">
      <path d="M196 139 L256 139 M166 203 L286 203 M140 270 L312 270 M120 338 L332 338 M104 407 L348 407"/>
    </g>
    <path d="M190 446 L190 424 Q225 386 260 424 L260 446 Z" fill="{{c4}}"/>
    <ellipse cx="150" cy="250" rx="26" ry="10" transform="rotate(-20 150 250)" fill="#ffffff" fill-opacity="0.45" stroke="none"/>
    <ellipse cx="196" cy="126" rx="14" ry="7" fill="#ffffff" fill-opacity="0.45" stroke="none"/>
